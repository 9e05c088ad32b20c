/*
 * Builds the lobby's sentences from a room, a name, a count or a server text. The two dialog
 * bodies prefer the server's words over the built-in ones, and the two banners switch wording by
 * the number of boards. Nothing is remembered between calls.
 */
#include "messages/lobby_msg.h"

QString LobbyMsg::movedToGameRoom(const QString& room)
{
    return QStringLiteral("ご対局の ") + room
        + QStringLiteral(" へお移りしました（入室一覧とチャットは、この室のものでございます）。");
}

QString LobbyMsg::alreadyOnlineBody(const QString& serverText)
{
    const QString text = serverText.trimmed();
    // Tested after trimming, so a text of blanks alone also gives the built-in sentence and the
    // dialog is not left empty.
    if (!text.isEmpty())
        return text;
    return QStringLiteral("この入室名は既に別の端末でログイン中です。二重ログインはできません。先にログインしている画面を閉じてから、しばらく待って入り直してください。");
}

QString LobbyMsg::forcedLogoutBody(const QString& reason)
{
    const QString text = reason.trimmed();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("別の場所でログインされたため、この画面は切断されました。ご自身での操作に心当たりがなければ、パスワードの変更をおすすめします。");
}

// The room's name appears twice, so it should read well both at the start and in mid-sentence.
QString LobbyMsg::playRequestRated(const QString& room)
{
    return room
        + QStringLiteral("の対局は、すべてが対局条件による全自動セッティングになります。適合者が対局待ち状態にない場合は、対局セッティングされるまで観戦にてお待ち下さい。セッティングされますと音声アナウンスがあります。なお、")
        + room
        + QStringLiteral("の対局は試合形式の考え方から、個人指定は出来ません。また、セッティング時には相手方の情報が伏せられてますのでご了承下さい。");
}

QString LobbyMsg::welcome(const QString& memberLabel, const QString& name)
{
    return memberLabel + u' ' + name + QStringLiteral(" さん コルヴァンへようこそ！");
}

QString LobbyMsg::multiAwayBanner(qint64 n)
{
    // The sentence without a number serves 1 and also 0 or less; the caller decides whether a
    // banner is shown at all.
    if (n < 2)
        return QStringLiteral("対局中（離席）：対局は継続しています。時計も進みます。");
    return QStringLiteral("対局中（離席）：") + QString::number(n) + QStringLiteral("局が継続しています。時計も進みます。");
}

QString LobbyMsg::observeAwayBanner349(qint64 n)
{
    // The limit of four boards is plain text in both sentences, and n is not held to it: 5 would
    // be shown as 5.
    if (n < 2)
        return QStringLiteral("観戦中：盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。");
    return QStringLiteral("観戦中：") + QString::number(n)
        + QStringLiteral("局の盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。");
}

QString LobbyMsg::challengeNextTo(const QString& name)
{
    return name + QStringLiteral("さんへ指定対局を申請します。");
}
