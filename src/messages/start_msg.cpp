/*
 * Builds the waiting sentences by setting `t` unchanged between fixed pieces of text; an empty `t`
 * just leaves its place blank. The methods share no state and decide nothing, so the caller picks
 * the one that fits the viewer and who has pressed start.
 */
#include "messages/start_msg.h"

QString StartMsg::eventAutoStart(const QString& t)
{
    return QStringLiteral("この対局は、定刻に自動で始まります（あと ") + t + QStringLiteral("）。［開始］ボタンは使いません。");
}

QString StartMsg::eventStartReady(const QString& t)
{
    return QStringLiteral("お二人おそろいでございます。［開始］を押してください（あと ") + t + QStringLiteral(" で自動的に始まります）。");
}

QString StartMsg::eventStartReadyObserver(const QString& t)
{
    return QStringLiteral("対局者の［開始］をお待ちしております（あと ") + t + QStringLiteral(" で自動的に始まります）。");
}

QString StartMsg::eventStartPressedObserver(const QString& t)
{
    return QStringLiteral("対局者のお一方が［開始］を押されました（あと ") + t + QStringLiteral(" で始まります）。");
}

QString StartMsg::eventStartPressedOpp(const QString& t)
{
    return QStringLiteral("お相手が［開始］を押されました。［開始］を押してください（あと ") + t + QStringLiteral(" で始まります）。");
}

QString StartMsg::eventStartPressedSelf(const QString& t)
{
    return QStringLiteral("［開始］を承りました。お相手の［開始］をお待ちしております（あと ") + t + QStringLiteral(" で始まります）。");
}
