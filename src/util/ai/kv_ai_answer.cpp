/*
 * Builds the common answer for service requests: a reply object is judged by its "ok" member, and
 * each failure gets a text to show. The answers for no reply and for an oversized one keep status
 * 0 and an empty body.
 */
#include "util/ai/kv_ai_answer.h"

#include <utility>

KvAiAnswer KvAiAnswer::ofReply(int status, Json read)
{
    if (read.is_discarded() || !read.is_object())
        return unreachable();
    KvAiAnswer answer;
    answer.status = status;
    const Json* ok = kvjson::member(read, "ok");
    answer.ok = ok && ok->is_boolean() && ok->get<bool>();
    if (!answer.ok) {
        const Json* error = kvjson::member(read, "error");
        answer.error = error && !error->is_null() ? kvjson::textForm(*error) : unreachableText();
    }
    // Moved last, because ok and error point into this tree while they are read.
    answer.body = std::move(read);
    return answer;
}

KvAiAnswer KvAiAnswer::unreachable()
{
    KvAiAnswer answer;
    answer.error = unreachableText();
    return answer;
}

QString KvAiAnswer::unreachableText()
{
    // This client's own wording; it does not pass through the service's error texts.
    return QStringLiteral("コルヴァンのサーバにつながりません。時間をおいて、もう一度お試しください。");
}

KvAiAnswer KvAiAnswer::beyondGame()
{
    KvAiAnswer answer;
    answer.error = beyondGameText();
    answer.beyondBounds = true;
    return answer;
}

QString KvAiAnswer::beyondGameText()
{
    return QStringLiteral("AIの答えが、この対局の答えとしては大きすぎるため、読み込めませんでした。");
}
