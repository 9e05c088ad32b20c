/*
 * Turns a remaining count or number of seconds into one sentence, with separate wording once
 * nothing is left.
 */
#include "messages/announce_msg.h"

QString AnnounceMsg::thinkCount(int n)
{
    if (n > 0)
        return QStringLiteral("考慮時間、あと") + QString::number(n) + QStringLiteral("回です。");
    return QStringLiteral("最後の考慮時間です。残りはありません。");
}

QString AnnounceMsg::timeLeftSec(int s)
{
    if (s < 1)
        return QStringLiteral("時間です。");
    // 90 stays 残り90秒です。 while 120 falls through to 残り2分です。, so the division below has no
    // remainder.
    if (s < 60 || s % 60 != 0)
        return QStringLiteral("残り") + QString::number(s) + QStringLiteral("秒です。");
    return QStringLiteral("残り") + QString::number(s / 60) + QStringLiteral("分です。");
}
