#include "net/lesson/kv_lesson_client.h"

#include "net/api/web_api.h"
#include "util/json/json.h"

#include <QUrl>

namespace {

const QLatin1String kLessonSlotsClose("/api/lesson/slots/close");

KvLessonAnswer lessonAnswerOf(const http_call::Reply& reply)
{
    // The HTTP status does not count: an error status with an object reads like any reply.
    const std::optional<Json> read = web_api::replyObject(reply);
    if (!read)
        return KvLessonAnswer::failure();
    const Json& answer = *read;
    const Json* ok = kvjson::member(answer, "ok");
    if (ok && ok->is_boolean() && ok->get<bool>())
        return KvLessonAnswer(true, QString(), answer);
    const Json* error = kvjson::member(answer, "error");
    const QString text = error && !error->is_null() ? kvjson::textForm(*error) : KvLessonAnswer::failureText();
    return KvLessonAnswer(false, text, answer);
}

}  // namespace

KvLessonClient::KvLessonClient(const QString& baseUrl, const QString& token, QObject* parent)
    : QObject(parent), _baseUrl(baseUrl), _token(token)
{
}

QString KvLessonClient::urlOf(const QString& path) const
{
    return (_baseUrl.endsWith(u'/') ? _baseUrl.chopped(1) : _baseUrl) + path;
}

Pending<KvLessonAnswer> KvLessonClient::_post(const QString& path, const Json& body)
{
    const QUrl url(urlOf(path), QUrl::StrictMode);
    if (!url.isValid())
        return Pending<KvLessonAnswer>::resolved(KvLessonAnswer::failure());
    const http_call::Headers headers = web_api::jsonHeaders(_token.isEmpty() ? std::nullopt : std::optional(_token));
    return http_call::post(_nam, url, headers, kvjson::dumpBytes(body), kPostLimitMs)
        .map(this, [](const http_call::Reply& reply) { return lessonAnswerOf(reply); })
        .recover(this, [](const Failure&) { return KvLessonAnswer::failure(); });
}

Pending<KvLessonAnswer> KvLessonClient::logoutProbe()
{
    Json body = Json::object();
    body["scope"] = "logout";
    body["probe"] = 1;
    return _post(kLessonSlotsClose, body);
}

Pending<KvLessonAnswer> KvLessonClient::logoutClose()
{
    Json body = Json::object();
    body["scope"] = "logout";
    return _post(kLessonSlotsClose, body);
}
