#include "net/ai/kv_ai_http.h"

#include "util/ai/kv_ai_bounds.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <utility>

namespace {

// Lists as long as a game's positions; texts up to the reply's bytes.
kvjson::JsonLimits aiReplyLimits(qsizetype maxValues)
{
    return {64, maxValues, 150'000, http_call::kMaxReplyBytes};
}

// The answer of a reply read as `read`; `overValues`: it held more than it can mean.
KvAiAnswer aiAnswerFrom(const http_call::Reply& reply, Json read, bool overValues)
{
    if (overValues)
        return KvAiAnswer::beyondGame();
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

}  // namespace

KvAiAnswer KvAiHttp::answerOf(const http_call::Reply& reply)
{
    // nlohmann refuses bytes that are not UTF-8, so a body in another charset fails here.
    bool overValues = false;
    Json read = kvjson::parseBounded(QByteArrayView(reply.body), aiReplyLimits(kv_ai_bounds::kReplyValues), &overValues);
    return aiAnswerFrom(reply, std::move(read), overValues);
}

KvAiAnswer KvAiHttp::jobAnswerOf(const http_call::Reply& reply, qsizetype gameMoves)
{
    // The positions, a game's worth of trees, are read into records as they come.
    QList<KvAiPos> positions;
    const kvjson::JsonEntrySink sink{{"job", "result", "pos"}, [&positions] { positions.clear(); },
                                     [&positions](const Json& entry) {
                                         if (entry.is_object() && positions.size() < kv_ai_bounds::kPoints)
                                             positions.append(KvAiPos::fromJson(entry));
                                     }};
    bool overValues = false;
    Json read = kvjson::parseBounded(QByteArrayView(reply.body),
                                     aiReplyLimits(kv_ai_bounds::jobReplyValues(gameMoves)), &overValues, &sink);
    KvAiAnswer answer = aiAnswerFrom(reply, std::move(read), overValues);
    const Json* job = kvjson::member(answer.body, "job");
    const Json* result = job ? kvjson::member(*job, "result") : nullptr;
    if (result && result->is_object()) {
        answer.result = KvAiResult::fromJson(*result);
        answer.result->pos = std::move(positions);
    }
    return answer;
}

Pending<KvAiAnswer> KvAiHttp::send(const QString& method, const QString& url, const http_call::Headers& headers,
                                   const std::optional<Json>& body) const
{
    return _send(method, url, headers, body, [](const http_call::Reply& reply) { return answerOf(reply); });
}

Pending<KvAiAnswer> KvAiHttp::getJob(const QString& url, const http_call::Headers& headers, qsizetype gameMoves) const
{
    return _send(QStringLiteral("GET"), url, headers, std::nullopt,
                 [gameMoves](const http_call::Reply& reply) { return jobAnswerOf(reply, gameMoves); });
}

Pending<KvAiAnswer> KvAiHttp::_send(const QString& method, const QString& url, const http_call::Headers& headers,
                                    const std::optional<Json>& body,
                                    std::function<KvAiAnswer(const http_call::Reply&)> read) const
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
    reply.onDone(nam, [answer, nam, read = std::move(read)](const Outcome<http_call::Reply>& outcome) {
        answer.resolve(outcome.ok() ? read(outcome.value()) : KvAiAnswer::unreachable());
        nam->deleteLater();
    });
    return answer.pending();
}
