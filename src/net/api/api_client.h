#pragma once

#include "net/api/api_user.h"
#include "net/api/http_call.h"
#include "net/api/standing_row.h"
#include "util/async/failure.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The general API's refusal: a Failure of kind api whose text is already the member's
// text; its text form is "API(status): text".
Failure ApiException(int status, const QString& message);

// Client of the general web API: the member login and the standings. Every HTTP failure
// becomes an ApiException; a reply that cannot be read fails with a decoding failure and
// a line that fails with a transport failure (or a timeout after 60 s).
class ApiClient : public QObject {
    Q_OBJECT
public:
    explicit ApiClient(const QString& baseUrl, QObject* parent = nullptr);

    QString baseUrl() const { return _baseUrl; }
    // The bearer token of the last successful login; none before it, or when its reply had
    // none. A failed login leaves it as it was.
    std::optional<QString> token() const { return _token; }

    // Name and password go out exactly as typed.
    Pending<ApiUser> login(const QString& name, const QString& password);
    Pending<QList<StandingRow>> standings();

private:
    QUrl _u(const QString& path) const;
    http_call::Headers _headers(bool auth = false) const;
    static Outcome<Json> _decode(const http_call::Reply& reply);
    Pending<Json> _decoded(const Pending<http_call::Reply>& sent);

    QString _baseUrl;
    std::optional<QString> _token;
    QNetworkAccessManager _nam;
};
