#include "util/ai/kv_ai_answer.h"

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
