#pragma once

#include "net/api/http_call.h"
#include "util/ai/kv_ai_answer.h"
#include "util/async/pending.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The sender of every AI request: it keeps no state and never fails. A reply is judged
// by its "ok" alone, which must be the JSON value true; its HTTP status decides nothing.
// The body is read as UTF-8 whatever charset the reply names. No reply object (no
// connection, the time limit passed, a body that is no JSON object) answers
// KvAiAnswer::unreachable(). A reply of more values than its request's answer can mean is
// not read and answers KvAiAnswer::beyondGame(): a job's answer is sized by the game it was
// ordered for (kv_ai_bounds::jobReplyValues), any other by kv_ai_bounds::kReplyValues.
class KvAiHttp {
public:
    static constexpr qint64 kPostLimitMs = 20'000;
    static constexpr qint64 kGetLimitMs = 15'000;

    // "POST" posts the JSON text of the body (of {} without one); any other method is a GET.
    Pending<KvAiAnswer> send(const QString& method, const QString& url, const http_call::Headers& headers,
                             const std::optional<Json>& body = std::nullopt) const;
    // A GET of one job, ordered for a game of `gameMoves` moves, answered as jobAnswerOf
    // for `context`: nothing is read once it is gone.
    Pending<KvAiAnswer> getJob(const QString& url, const http_call::Headers& headers, qsizetype gameMoves,
                               QObject* context) const;

    // The answer of one HTTP reply.
    static KvAiAnswer answerOf(const http_call::Reply& reply);
    // The answer of a reply to a job's poll, its result read as records (KvAiAnswer::result),
    // read a share a turn on `context`'s thread (kv_ai_job_reading): a game's answer of
    // megabytes never holds the loop for long. The reading stops when `context` goes; the
    // answer then fails.
    static Pending<KvAiAnswer> jobAnswerOf(const http_call::Reply& reply, qsizetype gameMoves, QObject* context);

private:
    // Answers `answer` from a reply that came.
    using Read = std::function<void(const http_call::Reply& reply, const Promise<KvAiAnswer>& answer)>;
    Pending<KvAiAnswer> _send(const QString& method, const QString& url, const http_call::Headers& headers,
                              const std::optional<Json>& body, Read read) const;
};
