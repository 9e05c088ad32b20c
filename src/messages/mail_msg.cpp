/*
 * Builds Japanese labels and notices by joining fixed phrases with the caller's numbers and texts.
 * Each result depends on the arguments alone and no state is kept, so the methods can be called in
 * any order. Numbers pass through one shared helper, while names, titles and worded times go in as
 * given, without trimming or escaping. Deciding which sentence fits the situation is left to the
 * caller.
 */
#include "messages/mail_msg.h"

using namespace Qt::StringLiterals;

namespace {

// Plain digits without grouping: 12345 gives "12345", and a negative number keeps its minus sign.
QString mailNum(qint64 n)
{
    return QString::number(n);
}

}  // namespace

QString MailMsg::queueMailLabel(const QString& to, const QString& title)
{
    // Only a title of length zero counts as missing; one made of spaces is shown as it is.
    return u"メール："_s + to + u"　"_s + (title.isEmpty() ? u"(無題)"_s : title);
}

QString MailMsg::queueMoveLabel(qint64 gameId, const QString& opponent)
{
    // The brackets belong to the optional part, so they vanish with the name: game 12 gives
    // "着手：対局#12" alone, and "着手：対局#12（A）" for opponent A.
    return u"着手：対局#"_s + mailNum(gameId) + (opponent.isEmpty() ? QString() : u"（"_s + opponent + u"）"_s);
}

QString MailMsg::queuePassLabel(qint64 gameId, const QString& opponent)
{
    return u"パス：対局#"_s + mailNum(gameId) + (opponent.isEmpty() ? QString() : u"（"_s + opponent + u"）"_s);
}

QString MailMsg::queueEndgameLabel(qint64 gameId, const QString& opponent)
{
    // The brackets are written unconditionally here, unlike in the move and pass labels, so the
    // caller has to supply a name.
    return u"終局案：対局#"_s + mailNum(gameId) + u"（"_s + opponent + u"さんへ）"_s;
}

QString MailMsg::draftViewAntNote(qint64 lines)
{
    return lines > 0 ? u"想定図："_s + mailNum(lines) + u"本（［戻る］で追加・消去できます）"_s : u"想定図：なし（［戻る］で作成できます）"_s;
}

QString MailMsg::composeGameNote(qint64 gameId)
{
    return u"（対局#"_s + mailNum(gameId) + u"）"_s;
}

QString MailMsg::backSavedNote(qint64 lines)
{
    return lines > 0 ? u"想定図"_s + mailNum(lines) + u"本を「未送信」の行に戻しました（［送信］ボタンで送られます）"_s : u"想定図なしで「未送信」の行に戻しました（［送信］ボタンで送られます）"_s;
}

QString MailMsg::queueRestored(qint64 n)
{
    return u"送信待ち"_s + mailNum(n) + u"件を戻しました（送信箱の「未送信」の行でご確認ください）"_s;
}

QString MailMsg::queueDroppedFinished(qint64 n)
{
    return u"終了した対局の送信待ち "_s + mailNum(n) + u" 件を取り下げました（対局は完了箱でご覧になれます）"_s;
}

QString MailMsg::sendCount(qint64 i, qint64 n)
{
    // The position is printed as passed, so it has to count from 1 for the last of five to read
    // "5/5".
    return u"メッセージ送信中 "_s + mailNum(i) + u"/"_s + mailNum(n);
}

QString MailMsg::leaveWithQueue(qint64 n)
{
    return u"送信待ちが"_s + mailNum(n) + u"件あります。送信せずに退室しますか？（送信待ちは保存され、次に入室したときに残っています）"_s;
}

QString MailMsg::leaveWithRunning(qint64 n, qint64 m)
{
    // The total comes first and the games with running clocks second: 3 and 1 give "3件あります。うち1局は".
    // Nothing here checks that m is at most n.
    return u"送信待ちが"_s + mailNum(n) + u"件あります。うち"_s + mailNum(m)
        + u"局は、［対局開始］のあと、まだ［送信］していません（その対局の時計は動いたままです）。送信せずに退室しても時計は止まらず、回線切れの時間が数えられて、負けになることがあります。［送信］してから退室してください（送信待ちは保存され、次に入室したときに残っています）。"_s;
}

QString MailMsg::condsPanel(const QString& name)
{
    return u"【"_s + name + u"】"_s;
}

QString MailMsg::designateApplied(const QString& name)
{
    return name + u"さんへ指定対局を申込みました（相手の確認待ち）"_s;
}

QString MailMsg::designateMatched(const QString& name)
{
    return name + u"さんとの指定対局が成立しました（組合せ成立メールをご確認ください）"_s;
}

QString MailMsg::designateChanged(const QString& name)
{
    return u"内容変更を"_s + name + u"さんへ送りました（相手の確認待ち）"_s;
}

QString MailMsg::seekWaitingCount(qint64 n)
{
    return u"対局申込を受け付けました（申込数"_s + mailNum(n) + u"局）。条件の合う相手が申込むと自動で成立します。"_s;
}

QString MailMsg::seekMatchedCount(qint64 made, qint64 left)
{
    return mailNum(made) + u"局が成立しました（対局開始のメールが届きます）。残りの申込数は"_s + mailNum(left) + u"局です。"_s;
}

QString MailMsg::seekBelowOngoing(qint64 applied, qint64 ongoing)
{
    // The ongoing count is used twice, as the limit and as the number to exceed: 3 applied against
    // 5 ongoing asks for more than 5. The wording 以下 also fits equal counts; the comparison itself
    // is the caller's.
    return u"対局申込数（"_s + mailNum(applied) + u"局）が現在の対局数（"_s + mailNum(ongoing)
        + u"局）以下のため、新しい対局は成立しません。"_s + mailNum(ongoing) + u"局より多い数を選んで申込んでください。"_s;
}

QString MailMsg::applyCurrentGames(qint64 n)
{
    return u"現在の対局数："_s + mailNum(n) + u"局（これより多い数を選ぶと新しい対局を受け付けます）"_s;
}

QString MailMsg::anticipationDup(qint64 slot)
{
    return u"同じ手順の想定図がすでに存在します No = "_s + mailNum(slot);
}

QString MailMsg::anticipationDupLastMove(qint64 slot)
{
    return u"最後の想定着手のみ異なる想定図が存在します No = "_s + mailNum(slot);
}

QString MailMsg::antAttachedNote(qint64 n)
{
    return u"想定図"_s + mailNum(n) + u"本を着手に添付します（[終了]で送信箱の「未送信」の行へ戻り、[送信]で送られます）"_s;
}

QString MailMsg::antAttachedPassNote(qint64 n)
{
    return u"想定図"_s + mailNum(n) + u"本をパスに添付します（[終了]で送信箱の「未送信」の行へ戻ります）"_s;
}

QString MailMsg::lineDropNote(const QString& left)
{
    return u"回線切れ 残り "_s + left + u"（使い切ると回線切れ負け）"_s;
}

QString MailMsg::egRemainNote(const QString& left)
{
    return u"残り時間 "_s + left + u"（時間超過で次の工程へ進みます）"_s;
}

QString MailMsg::gameTimeLimited(qint64 seconds)
{
    return u"制限（秒読み"_s + mailNum(seconds) + u"秒）"_s;
}

QString MailMsg::loginPickRoomNote(const QString& room)
{
    return u"「"_s + room + u"」へは、この画面で対局室を選んで入室してください"_s;
}
