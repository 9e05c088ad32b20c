/*
 * Words a search's hit count and its row titles.
 */
#include "messages/search_msg.h"

QString SearchMsg::resultCount(qint64 count)
{
    return QStringLiteral("検索結果：") + QString::number(count) + QStringLiteral("件");
}

QString SearchMsg::entryTitle(const QString& kind, const QString& side)
{
    // Tested before the general case because "AI" is also a non-empty side; here the kind is
    // ignored.
    if (side == QLatin1String("AI"))
        return QStringLiteral("AI の判定図");
    if (!side.isEmpty())
        return kind + QStringLiteral("（") + side + QStringLiteral("）");
    return kind;
}
