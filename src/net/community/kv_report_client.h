#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <optional>

// Posts one report (report_client_314::kvReportPayload) to "/api/community/report" with
// the member's WebSocket token as bearer token. It never fails: any failure, also
// no answer within 15 s, reads as false.
class KvReportClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLimitMs = 15'000;

    KvReportClient(const QString& baseUrl, const std::optional<QString>& token, QObject* parent = nullptr);

    // True only for status 200 with {"ok": true}; false at once without an address or
    // a token.
    Pending<bool> send(const Json& payload);

private:
    QString _baseUrl;
    std::optional<QString> _token;
    QNetworkAccessManager _nam;
};
