/*
 * Gives a game session its notices, nearly all of them constant, and turns a relay player's
 * remaining seconds into a clock text. Nothing is stored, so the clock text has to be asked for
 * again whenever the time or the break state changes.
 */
#include "messages/session_msg.h"

using namespace Qt::StringLiterals;

QString SessionMsg::autoSaved()
{
    return u"対局棋譜を自動保存しました。"_s;
}

QString SessionMsg::timeoutReported()
{
    return u"最終考慮時間の満了：時間切れを申告しました"_s;
}

QString SessionMsg::gameGone()
{
    return u"この対局は終了しています。対局室へ戻ります。"_s;
}

QString SessionMsg::movesBeyondBound(qsizetype bound)
{
    return u"手数が上限の%1手を超えました。これより先の手は棋譜に記録されません。"_s.arg(bound);
}

QString SessionMsg::relayChecking()
{
    return u"記録係が結果を確かめております。しばらくお待ちください。"_s;
}

QString SessionMsg::relayPregameRecorded()
{
    return u"中継の対局でございます。立会人の合図で対局が始まります（始まりますと、会場の対局の手がここに出ます）。"_s;
}

QString SessionMsg::relayPregame()
{
    return u"中継の対局でございます。開始のお時刻になりますと、会場の対局の手がここに出ます。"_s;
}

QString SessionMsg::relayPaused()
{
    return u"休憩中でございます。時計は止まっております。"_s;
}

QString SessionMsg::relayMain(int mainSeconds, bool byoyomi, bool paused)
{
    QString text;
    // Byo-yomi wins even if main time is left, and the second test keeps zero and negative seconds
    // away from the divisions below.
    if (byoyomi || mainSeconds < 1) {
        text = u"秒読み"_s;
    } else {
        // Seconds are dropped, not rounded: 3725 gives "1時間2分", 3600 gives "1時間0分" and 59 gives
        // "0分".
        const int hours = mainSeconds / 3600;
        const int minutes = mainSeconds % 3600 / 60;
        if (hours > 0)
            text = QString::number(hours) + u"時間"_s;
        text += QString::number(minutes) + u"分"_s;
    }
    return paused ? u"休憩中 "_s + text : text;
}
