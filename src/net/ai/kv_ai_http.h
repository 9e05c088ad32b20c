#pragma once

#include "net/api/http_call.h"
#include "util/ai/kv_ai_answer.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/async/pending.h"
#include "util/json/json_bounded.h"

#include <QString>

#include <optional>

// The sender of every AI request: it keeps no state and never fails. A reply is judged
// by its "ok" alone, which must be the JSON value true; its HTTP status decides nothing.
// The body is read as UTF-8 whatever charset the reply names. No reply object (no
// connection, the time limit passed, a body that is no JSON object) answers
// KvAiAnswer::unreachable().
class KvAiHttp {
public:
    static constexpr qint64 kPostLimitMs = 20'000;
    static constexpr qint64 kGetLimitMs = 15'000;
    // A job's answer holds far more values than other replies (kv_ai_bounds::kReplyValues).
    static constexpr kvjson::JsonLimits kReply{64, kv_ai_bounds::kReplyValues, 150'000, http_call::kMaxReplyBytes};

    // "POST" posts the JSON text of the body (of {} without one); any other method is a GET.
    Pending<KvAiAnswer> send(const QString& method, const QString& url, const http_call::Headers& headers,
                             const std::optional<Json>& body = std::nullopt) const;

    // The answer of one HTTP reply.
    static KvAiAnswer answerOf(const http_call::Reply& reply);
};
