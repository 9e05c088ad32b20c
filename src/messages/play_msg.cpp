/*
 * Words the end of a game and lost connections from a few shared pieces. The two helpers hold the
 * adult and children's wordings, and the resignation methods chain them, so a change in a helper
 * reaches the loser's, winner's and watcher's texts together.
 */
#include "messages/play_msg.h"

namespace {

// "この対局は黒の勝ちです。" for children, else "この対局は黒の中押勝です。".
QString playMsgWinSentence(bool kids, const QString& winner)
{
    return QStringLiteral("この対局は") + winner + (kids ? QStringLiteral("の勝ちです。") : QStringLiteral("の中押勝です。"));
}

QString playMsgResignedSentence(bool kids, const QString& name)
{
    return name + (kids ? QStringLiteral("さんが投了しました。") : QStringLiteral("さんが投了されました。"));
}

}  // namespace

QString PlayMsg::resignLose(bool kids, const QString& winner)
{
    return playMsgWinSentence(kids, winner) + QStringLiteral("残念ですが、また頑張って下さい。");
}

QString PlayMsg::resignResult(bool kids, const QString& name, const QString& winner)
{
    // Extends the watcher's text, so both readers get the same account: for adults, A and 黒 give
    // "Aさんが投了されました。この対局は黒の中押勝です。" and then the congratulation.
    return resignObserved(kids, name, winner) + QStringLiteral("\nおめでとうございます。");
}

QString PlayMsg::resignObserved(bool kids, const QString& name, const QString& winner)
{
    return playMsgResignedSentence(kids, name) + playMsgWinSentence(kids, winner);
}

QString PlayMsg::timeoutObserved(const QString& winner)
{
    return QStringLiteral("対局時間が超過しましたので、この対局は") + winner + QStringLiteral("方の時間切れ勝ちです。");
}

QString PlayMsg::lineLostOpp(const QString& name)
{
    return name + QStringLiteral(" さんの回線が切れました。回線切れカウントは通算5分ですが、時間超過は回線切れ負けになります。");
}

QString PlayMsg::lineLostPregame(const QString& name)
{
    return name + QStringLiteral(" さんの回線が切れました。お戻りをお待ち下さい。");
}
