/*
 * Words a recorder's board by combining a side's colour word or a result's text with fixed
 * phrases. Both result lines take their words from KifuInfo::resultText, so a result reads the
 * same while pending and once recorded.
 */
#include "messages/rec_msg.h"

#include "engine/kifu_info.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;

QString RecMsg::sideWord(int side)
{
    // Only 1 is tested, so 0 or an unset side also reads as white.
    return side == 1 ? u"黒"_s : u"白"_s;
}

QString RecMsg::passText(int side)
{
    return sideWord(side) + u"のパス"_s;
}

QString RecMsg::turnText(int side)
{
    return sideWord(side) + u"の手番"_s;
}

QString RecMsg::finished(const Json& result)
{
    return u"終局（"_s + KifuInfo::resultText(result) + u"）。記録済み。"_s;
}

QString RecMsg::pendingResult(const Json& result)
{
    return u"結果＝"_s + KifuInfo::resultText(result);
}

QString RecMsg::btnConsiderPlusOf(int side)
{
    return sideWord(side) + u"の"_s + u"考慮＋1"_s;
}

QString RecMsg::unpauseConfirmText(const QString& pauseTime)
{
    return u"休憩中の "_s + pauseTime
        + u" を、手番の方の持ち時間から引く（［休憩］の押し間違いで、会場の時計が止まっていなかったとき）。本当の休憩のあとは［取消］→［"_s
        + u"再開"_s + u"］。"_s;
}
