#include "net/ai/kv_ai_http.h"

#include "util/json/json.h"

#include <QNetworkAccessManager>
#include <QUrl>

KvAiAnswer KvAiHttp::answerOf(const http_call::Reply& reply)
{
    // nlohmann refuses bytes that are not UTF-8, so a body in another charset fails here.
    Json read = kvjson::parseBounded(QByteArrayView(reply.body), kReply);
    if (read.is_discarded() || !read.is_object())
        return KvAiAnswer::unreachable();
    KvAiAnswer answer;
    answer.status = reply.status;
    const Json* ok = kvjson::member(read, "ok");
    answer.ok = ok && ok->is_boolean() && ok->get<bool>();
    if (!answer.ok) {
        const Json* error = kvjson::member(read, "error");
        answer.error = error && !error->is_null() ? kvjson::textForm(*error) : KvAiAnswer::unreachableText();
    }
    answer.body = std::move(read);
    return answer;
}

Pending<KvAiAnswer> KvAiHttp::send(const QString& method, const QString& url, const http_call::Headers& headers,
                                   const std::optional<Json>& body) const
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.isRelative())
        return Pending<KvAiAnswer>::resolved(KvAiAnswer::unreachable());
    // One manager per request keeps the sender free of state; it goes with its answer.
    auto* nam = new QNetworkAccessManager;
    const Pending<http_call::Reply> reply =
        method == u"POST" ? http_call::post(*nam, address, headers, kvjson::dumpBytes(body.value_or(Json::object())),
                                            kPostLimitMs)
                          : http_call::get(*nam, address, headers, kGetLimitMs);
    Promise<KvAiAnswer> answer;
    reply.onDone(nam, [answer, nam](const Outcome<http_call::Reply>& outcome) {
        answer.resolve(outcome.ok() ? answerOf(outcome.value()) : KvAiAnswer::unreachable());
        nam->deleteLater();
    });
    return answer.pending();
}
