/*
 * Sends one AI request and turns whatever comes back into a KvAiAnswer. Both public senders go
 * through _send(), which checks the address, picks POST or GET and reports a failed transfer as
 * unreachable; they differ in the reader they pass it. send() reads the reply in one go through
 * answerOf(), while getJob() has it read in turns for a receiver that may go away meanwhile.
 */
#include "net/ai/kv_ai_http.h"

#include "net/ai/kv_ai_job_reading.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <utility>

namespace {

// Lists as long as a game's positions; texts up to the reply's bytes.
kvjson::JsonLimits aiReplyLimits(qsizetype maxValues)
{
    // Only the number of values differs between requests; the other limits are the same for all.
    return {64, maxValues, 150'000, http_call::kMaxReplyBytes};
}

}  // namespace

KvAiAnswer KvAiHttp::answerOf(const http_call::Reply& reply)
{
    // nlohmann refuses bytes that are not UTF-8, so a body in another charset fails here.
    bool overValues = false;
    // The flag tells a reply with too many values from one that is not readable JSON, as the two
    // get different answers.
    Json read = kvjson::parseBounded(QByteArrayView(reply.body), aiReplyLimits(kv_ai_bounds::kReplyValues), &overValues);
    return overValues ? KvAiAnswer::beyondGame() : KvAiAnswer::ofReply(reply.status, std::move(read));
}

Pending<KvAiAnswer> KvAiHttp::jobAnswerOf(const http_call::Reply& reply, qsizetype gameMoves, QObject* context)
{
    return kv_ai_job_reading::inTurns(reply.body, reply.status, aiReplyLimits(kv_ai_bounds::jobReplyValues(gameMoves)),
                                      context);
}

Pending<KvAiAnswer> KvAiHttp::send(const QString& method, const QString& url, const http_call::Headers& headers,
                                   const std::optional<Json>& body) const
{
    return _send(method, url, headers, body, [](const http_call::Reply& reply, const Promise<KvAiAnswer>& answer) {
        // Read at once inside the callback, which the fixed bound on values keeps affordable.
        answer.resolve(answerOf(reply));
    });
}

Pending<KvAiAnswer> KvAiHttp::getJob(const QString& url, const http_call::Headers& headers, qsizetype gameMoves,
                                     QObject* context) const
{
    return _send(QStringLiteral("GET"), url, headers, std::nullopt,
                 [gameMoves, receiver = QPointer<QObject>(context)](const http_call::Reply& reply,
                                                                     const Promise<KvAiAnswer>& answer) {
                     // Nobody waits for a reply whose receiver has gone: it is not read.
                     if (receiver)
                         jobAnswerOf(reply, gameMoves, receiver)
                             .onDone(receiver, [answer](const Outcome<KvAiAnswer>& read) { answer.complete(read); });
                 });
}

Pending<KvAiAnswer> KvAiHttp::_send(const QString& method, const QString& url, const http_call::Headers& headers,
                                    const std::optional<Json>& body, Read read) const
{
    // Strict mode makes a malformed address invalid instead of letting Qt repair it.
    const QUrl address(url, QUrl::StrictMode);
    // Answered before a manager exists, so this early return leaves nothing to free.
    if (!address.isValid() || address.isRelative())
        return Pending<KvAiAnswer>::resolved(KvAiAnswer::unreachable());
    // One manager per request keeps the sender free of state; it goes with its answer.
    auto* nam = new QNetworkAccessManager;
    // A POST without a body still sends an empty object, and a body given with another method is
    // ignored.
    const Pending<http_call::Reply> reply =
        method == u"POST" ? http_call::post(*nam, address, headers, kvjson::dumpBytes(body.value_or(Json::object())),
                                            kPostLimitMs)
                          : http_call::get(*nam, address, headers, kGetLimitMs);
    Promise<KvAiAnswer> answer;
    // The manager is also the receiver of this callback, so it is deleted later, from the event
    // loop, and not while its own callback runs.
    reply.onDone(nam, [answer, nam, read = std::move(read)](const Outcome<http_call::Reply>& outcome) {
        nam->deleteLater();
        if (outcome.ok())
            read(outcome.value(), answer);
        else
            answer.resolve(KvAiAnswer::unreachable());
    });
    return answer.pending();
}
