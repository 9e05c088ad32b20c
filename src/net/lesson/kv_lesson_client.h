#pragma once

#include "net/api/http_call.h"
#include "net/lesson/kv_lesson_answer.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

// The client of the lesson service under "/api/lesson/" of the general web API, with the
// member's token as bearer token (none when it is empty). No call fails: a request that
// fails, or gets no answer within 20 s (POST) or 15 s (GET), answers the failure answer.
// Nothing is retried and no token is renewed.
class KvLessonClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPostLimitMs = 20'000;
    static constexpr qint64 kGetLimitMs = 15'000;

    KvLessonClient(const QString& baseUrl, const QString& token, QObject* parent = nullptr);

    // How many of today's slots a logout would close ("count"), whether the teacher should
    // be asked first ("advice" 1) and how many entries they hold ("waiting"); closes
    // nothing.
    Pending<KvLessonAnswer> logoutProbe();
    // Closes today's slots of the teacher.
    Pending<KvLessonAnswer> logoutClose();

    // The request address: the base without one trailing "/", then the path.
    QString urlOf(const QString& path) const;

private:
    Pending<KvLessonAnswer> _post(const QString& path, const Json& body);

    QString _baseUrl;
    QString _token;
    QNetworkAccessManager _nam;
};
