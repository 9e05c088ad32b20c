/*
 * Fills the sentences of a game's end with result words and side words that the caller has already
 * made. No method checks its arguments or keeps state, so a wrong side or label is shown as given.
 * Where a sentence exists with and without a time limit, the second drops the words on running out
 * of time, and the rest of the rule must stay the same in both. The choice between the variants
 * lies with the caller, as in egConfirmFinal and egProposalGuide.
 */
#include "messages/endgame_msg.h"

QString EndgameMsg::win(const QString& result)
{
    return QStringLiteral("この対局は") + result + QStringLiteral("です。おめでとうございます。");
}

QString EndgameMsg::lose(const QString& result)
{
    return QStringLiteral("この対局は") + result + QStringLiteral("です。残念ですが、また頑張って下さい。");
}

QString EndgameMsg::resultObserved(const QString& result)
{
    return QStringLiteral("この対局は") + result + QStringLiteral("です。");
}

// loser and winner are two separate words that must name opposite sides; nothing here derives one
// from the other.
QString EndgameMsg::noPlanResult(const QString& loser, const QString& winner)
{
    return QStringLiteral("この対局は、承認した終局案の無い") + loser + QStringLiteral("方の負け（") + winner
        + QStringLiteral("の勝ち）です。");
}

QString EndgameMsg::calcResult(const QString& label)
{
    return QStringLiteral("この終局案は") + label + QStringLiteral("です。よろしければ「提示」ボタンを押して下さい。間違っていれば「訂正」ボタンを押して訂正して下さい。");
}

QString EndgameMsg::confirmFirstProposal(const QString& label)
{
    return QStringLiteral("この終局案は") + label + QStringLiteral("です。よろしければ承認ボタンを押して下さい。承認できない場合は否認ボタンを押して修正案を作成して下さい。");
}

// egConfirmFinal does not choose this sentence: it covers the proposals whose denial leads back to
// play instead of ending the game.
QString EndgameMsg::confirmProposal(const QString& label)
{
    return QStringLiteral("この終局案は") + label
        + QStringLiteral("です。よろしければ承認ボタンを押して下さい。否認、または時間超過の場合は、両者に対し対局再開の要請になります。");
}

QString EndgameMsg::confirmProposalFinal(const QString& label)
{
    return QStringLiteral("この終局案は") + label
        + QStringLiteral("です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。");
}

QString EndgameMsg::confirmProposalNoTime(const QString& label)
{
    return QStringLiteral("この終局案は") + label + QStringLiteral("です。よろしければ承認ボタンを押して下さい。否認の場合は、両者に対し対局再開の要請になります。");
}

QString EndgameMsg::confirmProposalFinalNoTime(const QString& label)
{
    return QStringLiteral("この終局案は") + label
        + QStringLiteral("です。よろしければ承認ボタンを押して下さい。否認の場合は、両者の勝敗不合意としてコルヴァン審査役会の裁定になります。");
}

// side is the colour that would lose, not the one that made the proposal.
QString EndgameMsg::confirmProposalFinalOnePlan(const QString& label, const QString& side)
{
    return QStringLiteral("この終局案は") + label + QStringLiteral("です。よろしければ承認ボタンを押して下さい。否認、または制限時間超過の場合は、承認した終局案の無い")
        + side + QStringLiteral("方の負けになります。");
}

QString EndgameMsg::confirmProposalFinalOnePlanNoTime(const QString& label, const QString& side)
{
    return QStringLiteral("この終局案は") + label + QStringLiteral("です。よろしければ承認ボタンを押して下さい。否認の場合は、承認した終局案の無い") + side
        + QStringLiteral("方の負けになります。");
}

QString EndgameMsg::dameLeft(const QString& button)
{
    return QStringLiteral("駄目がありセキ（△）になりますが、よろしいですか？　セキで無い場合は、") + button + QStringLiteral("ボタンを押して駄目詰めを行ってください。");
}

// The two wordings tell what the other side may do: a first proposal can be approved or answered
// with a correction, a corrected one only approved or denied. Both name the two-minute limit, so a
// change of that limit touches both branches.
QString EndgameMsg::proposalBy(const QString& side, const QString& other, const QString& label, bool corrected)
{
    if (corrected)
        return side + QStringLiteral("方の修正案は") + label + QStringLiteral("です。") + other
            + QStringLiteral("方が認否を行いますので最大2分間お待ち下さい。");
    return side + QStringLiteral("方の終局案は") + label + QStringLiteral("です。") + other
        + QStringLiteral("方の承認または修正案作成です。最大2分間お待ち下さい。");
}

// Here corrected changes only the noun, 修正案 or 終局案; the request to wait is the same in both.
QString EndgameMsg::proposalByNoTime(const QString& side, const QString& other, const QString& label, bool corrected)
{
    if (corrected)
        return side + QStringLiteral("方の修正案は") + label + QStringLiteral("です。") + other
            + QStringLiteral("方の認否をお待ち下さい。");
    return side + QStringLiteral("方の終局案は") + label + QStringLiteral("です。") + other + QStringLiteral("方の認否をお待ち下さい。");
}

// The scores come as finished text and are not compared with label. Side 黒, scores 60 and 54 and
// label 黒6目勝 give 黒終局案：黒60・白54 → 黒6目勝.
QString EndgameMsg::proposalSummary(const QString& side, const QString& blackScore, const QString& whiteScore,
                                    const QString& label)
{
    return side + QStringLiteral("終局案：黒") + blackScore + QStringLiteral("・白") + whiteScore + QStringLiteral(" → ")
        + label;
}

QString EndgameMsg::assentWaitObs(const QString& side)
{
    return side + QStringLiteral("方が終局案を確認しています。［合意］により勝敗結果画面が起動されます。暫くお待ち下さい。");
}

QString EndgameMsg::correctWaitBy(const QString& side)
{
    return side + QStringLiteral("方の独自操作による修正案作成です。暫くお待ち下さい。");
}

QString EndgameMsg::soloWaitOrdered(const QString& side, const std::optional<QString>& next)
{
    // Presence is tested, not content: an empty string in next would still take this branch and
    // name no colour.
    if (next)
        return side + QStringLiteral("方の独自終局案作成です。2分間お待ち下さい。時間超過は、") + *next + QStringLiteral("方の独自終局案作成になります。");
    return side + QStringLiteral("方の独自終局案作成です。2分間お待ち下さい。時間超過は、両者に対する対局再開の要請になります。");
}

// tail is joined without a separator and must be a whole sentence; an empty one, which egFinalTail
// can return, still leaves a complete text.
QString EndgameMsg::soloWaitFinal(const QString& side, const QString& tail)
{
    return side + QStringLiteral("方の独自終局案作成です。2分間お待ち下さい。") + tail;
}

QString EndgameMsg::reopenRequestOnePlan(const QString& side)
{
    return QStringLiteral("両者に対する対局再開の要請です。3分以内に両者から要請がない場合は、承認した終局案の無い") + side + QStringLiteral("方の負けになります。");
}

// Unlike the watchers' sentence, this one explains that whoever presses the button moves second,
// and it names no three-minute limit.
QString EndgameMsg::reopenRequestPlayOnePlan(const QString& side)
{
    return QStringLiteral("両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になりますが、両者から要請がない場合は、承認した終局案の無い") + side
        + QStringLiteral("方の負けになります。");
}

// The line break makes this a two-line text, so the place that shows it needs room for both.
QString EndgameMsg::reopenedTurnObs(const QString& side)
{
    return QStringLiteral("対局が再開されました。") + u'\n' + side + QStringLiteral("方の手番です。");
}
