/*
 * Derives the endgame's sentences from the snapshot record and the member's colour, 1 for black
 * and 2 for white. mailEgGuidance chooses the text by egState, and mailEgGuideMine has to branch
 * in step with it, since it says whom that text addresses. Both ask mailEgActors who acts in a
 * calculated step. mailWinLabel supplies the result label placed in calculations, proposals and
 * finished games, so a change to its wording shows in all three.
 */
#include "net/mail/mail_eg_texts.h"

#include "messages/endgame_msg.h"
#include "messages/game_view_guides.h"
#include "messages/play_msg.h"
#include "messages/result_msg.h"
#include "net/game/game_result_text.h"
#include "util/game/game_view_endgame.h"
#include "util/json/json.h"

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// An absent map and a missing key both give null. The pointer leads into the map, so it must not
// outlive it.
const Json* egMember(const std::optional<Json>& map, const char* key)
{
    return map ? kvjson::member(*map, key) : nullptr;
}

QString egText(const Json& map, const char* key)
{
    return kvjson::textOrNone(map, key).value_or(QString());
}

// Borrowed from `eg`, for calls that take a nullable pointer; it is valid only while `eg` lives.
const Json* egIdle(const MailEndgame& eg)
{
    return eg.endIfIdle ? &*eg.endIfIdle : nullptr;
}

// The part of the solo-scene guidance that tells the acting side how to work.
const QString kEgSoloHow =
    u"方の独自操作による終局案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。［×印全消去］ボタンで、いま選んでいる側の×印をまとめて消せます。"_s;
const QString kEgWaitOther = u"相手方の終局処理が終了するまで暫くお待ち下さい。"_s;

QString egNegotiationGuide(const MailEndgame& eg, int myColour)
{
    using namespace game_view_parts;
    // With calcPressed holding only 1, black is told to wait and white is told to finish. The
    // member's own press is tested first, so once both have pressed both read the waiting text.
    if (eg.scene == kEgJointScene && !eg.calcPressed.isEmpty()) {
        if (eg.calcPressed.contains(myColour))
            return kEgWaitOther;
        return u"相手方の終局処理が終わりました。貴殿の終局処理が終わりましたら完了ボタンを押して下さい。"_s;
    }
    // 0 means the scene belongs to neither side alone, which leads to the joint text at the end.
    const int solo = egSoloColour(eg.scene);
    if (solo != 0) {
        const QString side = solo == 1 ? u"黒"_s : u"白"_s;
        // kEgSoloHow starts in mid-phrase with 方, so the side's character has to come before it.
        if (myColour == solo)
            return side + kEgSoloHow;
        return side + u"方の独自終局案作成です。暫くお待ち下さい。"_s;
    }
    return u"両者共同による終局案作成です。各自、相手方の石挿入と自分方の死に石指定／解除は出来ません。×印と、自分が置いた挿入石は、同じ所をもう一度押すと取り消せます。"_s;
}

// The order of the tests decides the text. The member's own correction comes first, then the other
// side's correction as the proposer sees it, then an assent still to be given, and last the
// confirmation proper.
QString egProposedGuide(const MailEndgame& eg, bool egCorrecting, int myColour)
{
    const QString label = mail_game_core::mailWinLabel(eg.proposal);
    const bool amProposer = eg.proposer == myColour;
    if (egCorrecting)
        return u"独自操作による修正案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。"_s;
    if (eg.correcting && amProposer)
        return u"相手方の独自操作による修正案作成です。暫くお待ち下さい。"_s;
    if (eg.assentRequired && !eg.assented) {
        if (amProposer)
            return u"相手方が終局案を確認しています。［合意］により勝敗結果画面が起動されます。暫くお待ち下さい。"_s;
        // No disagreement so far means this is the first proposal; after that the text speaks of a
        // revised one.
        if (eg.disagreements == 0)
            return u"相手方の独自終局案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。承認できない場合は［不合意］ボタンで速やかに修正案の作成に進めます。"_s;
        return u"相手方の修正案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。"_s;
    }
    if (amProposer)
        return game_view_parts::egProposalGuide(eg.disagreements, label, true, eg.proposer);
    // From the first disagreement on, the final-confirmation sentence is tried. When there is
    // none, control falls through to the wording without a time.
    if (eg.disagreements >= 1)
        if (const std::optional<QString> last = mail_game_core::mailEgConfirmFinal332(egIdle(eg), label))
            return *last;
    if (eg.disagreements == 0)
        return EndgameMsg::confirmFirstProposal(label);
    return EndgameMsg::confirmProposalNoTime(label);
}

QString egReopenGuide(const MailEndgame& eg)
{
    // The kind settles who loses if both decline. Anything other than the two single-sided kinds
    // is worded as a loss for both.
    const QString kind = game_view_parts::egIdleKind(egIdle(eg));
    const QString head = u"両者に対する対局再開の要請です。再開ボタンを押した要請者は後手番で対局再開になります。両者が［拒否］した場合は"_s;
    const QString tail = u"、［再開］も［拒否］もしないまま不在の期限を過ぎた側は棄権負けになります。"_s;
    if (kind == u"lose_black"_s)
        return head + u"承認した終局案の無い黒方の負け"_s + tail;
    if (kind == u"lose_white"_s)
        return head + u"承認した終局案の無い白方の負け"_s + tail;
    return head + u"両負け"_s + tail;
}

}  // namespace

namespace mail_game_core {

QList<int> mailEgActors(const MailEndgame& eg)
{
    const QList<int> both{1, 2};
    // A calculation under correction belongs to the colour in calcBy, or to both when that is
    // missing. Otherwise the scene decides, just as in negotiation.
    if (eg.egState == u"calculated"_s && eg.calcCorrect)
        return eg.calcBy ? QList<int>{*eg.calcBy} : both;
    if (eg.egState == u"calculated"_s || eg.egState == u"negotiation"_s) {
        const int solo = game_view_parts::egSoloColour(eg.scene);
        return solo != 0 ? QList<int>{solo} : both;
    }
    // The side that did not propose has to answer: proposer 1 gives {2}. Without a proposer of 1
    // or 2, both act.
    if (eg.egState == u"proposed"_s) {
        if (eg.proposer == 1)
            return {2};
        if (eg.proposer == 2)
            return {1};
        return both;
    }
    if (eg.egState == u"reopen_request"_s)
        return both;
    return {};
}

QString mailEgGuidance(const MailEndgame& eg, bool egCorrecting, int myColour)
{
    if (eg.egState == u"negotiation"_s)
        return egNegotiationGuide(eg, myColour);
    if (eg.egState == u"calculated"_s) {
        // Only the acting side sees the calculated result; the other is asked to wait.
        if (mailEgActors(eg).contains(myColour))
            return EndgameMsg::calcResult(mailWinLabel(eg.calc));
        return kEgWaitOther;
    }
    if (eg.egState == u"proposed"_s)
        return egProposedGuide(eg, egCorrecting, myColour);
    if (eg.egState == u"reopen_request"_s)
        return egReopenGuide(eg);
    return {};
}

bool mailEgGuideMine(const MailEndgame& eg, bool egCorrecting, int myColour)
{
    if (eg.egState == u"negotiation"_s || eg.egState == u"calculated"_s)
        return mailEgActors(eg).contains(myColour);
    // A proposal asks nothing of its own proposer unless that member is correcting: with proposer
    // 1, black gets false and white true.
    if (eg.egState == u"proposed"_s)
        return !(eg.proposer == myColour && !egCorrecting);
    return eg.egState == u"reopen_request"_s;
}

std::optional<QString> mailEgConfirmFinal332(const Json* endIfIdle, const QString& label)
{
    return game_view_parts::egConfirmFinal(endIfIdle, label, true);
}

QString mailEgPendingGuide332(const MailEndgame& eg)
{
    // The longer text with the introduction to joint work appears only until the first 完了 press;
    // later steps and other scenes get the short one.
    if (eg.egState == u"negotiation"_s && eg.scene == game_view_parts::kEgJointScene && eg.calcPressed.isEmpty())
        return u"対局停止になりました。両者による共同終局案作成です。終局案とパスは［終了］で送信箱の「未送信」の行に入り、［送信］ボタンで相手方に送られます。"_s;
    return u"この終局案は［終了］で送信箱の「未送信」の行に入り、［送信］ボタンで相手方に送られます。"_s;
}

std::optional<QString> mailEgResultMessage(const Json& result, bool kids, int myColour, const QString& opponent)
{
    const QString reason = egText(result, "reason");
    const QString winner = egText(result, "winner");
    const bool decided = winner == u"black"_s || winner == u"white"_s;
    // False for a loss, but also for a draw or an unknown winner, which is why several branches
    // test `decided` as well.
    const bool won = (winner == u"black"_s && myColour == 1) || (winner == u"white"_s && myColour == 2);
    // Each reason may arrive as an English key or as Japanese text, so both spellings are listed
    // at each use.
    const auto is = [&reason](std::initializer_list<QString> names) {
        return std::find(names.begin(), names.end(), reason) != names.end();
    };
    const QString label = mailWinLabel(result);
    if (is({u"both_lose"_s, u"double_loss"_s, u"両負け"_s}))
        return u"この対局は、コルヴァン囲碁規約第17条（日本囲碁規約第13条）により両負けです。"_s;
    if (is({u"no_result"_s, u"無勝負"_s}))
        return u"この対局は、終局案不成立により無勝負です。"_s;
    // Must stand before the next branch, which lists the same judge reasons: with a winner the
    // ruling is announced, without one it is still to come.
    if (is({u"judge"_s, u"審査役会裁定"_s}) && decided)
        return won ? EndgameMsg::win(label) : EndgameMsg::lose(label);
    if (is({u"held"_s, u"勝敗預かり"_s, u"judge"_s, u"審査役会裁定"_s})) {
        const QString by = egText(result, "arbitration_by");
        const QString mine = myColour == 1 ? u"black"_s : u"white"_s;
        // Without a side that asked for arbitration, the text puts it down to disagreement between
        // both.
        if (by != u"black"_s && by != u"white"_s)
            return u"当対局は両者の勝敗不合意により、コルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
        if (by == mine)
            return u"対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
        return u"当対局は相手方の要請により対局が終了しコルヴァン審査役会の裁定になりました。コルヴァンコミュニティから後日の裁定をご確認下さい。"_s;
    }
    if (is({u"resign"_s, u"投了"_s}) && decided) {
        // The winner's colour goes into the sentence for either side. Only the winning member's
        // sentence names the opponent, with 相手方 standing in for a blank name.
        const QString side = winner == u"black"_s ? u"黒"_s : u"白"_s;
        if (!won)
            return PlayMsg::resignLose(kids, side);
        const QString name = opponent.trimmed();
        return PlayMsg::resignResult(kids, name.isEmpty() ? u"相手方"_s : name, side);
    }
    // From here on only agreed or scored results remain. A resignation without a winner also ends
    // here, with no sentence.
    if (!is({u"agreement"_s, u"双方合意"_s, u"score"_s}))
        return std::nullopt;
    if (winner == u"draw"_s)
        return EndgameMsg::resultObserved(label);
    const Json* noPlan = kvjson::member(result, "by_no_plan");
    if (noPlan && noPlan->is_boolean() && noPlan->get<bool>() && decided) {
        const bool blackWon = winner == u"black"_s;
        // The loser's colour comes first and the winner's second, so a black win passes 白, 黒. The
        // closing words depend on whether the member won.
        return EndgameMsg::noPlanResult(blackWon ? u"白"_s : u"黒"_s, blackWon ? u"黒"_s : u"白"_s)
               + (won ? ResultMsg::congratulation() : ResultMsg::regret());
    }
    return won ? EndgameMsg::win(label) : EndgameMsg::lose(label);
}

QString mailWinLabel(const std::optional<Json>& map)
{
    const Json* winner = egMember(map, "winner");
    // A JSON null is treated like a missing key, here and for the margin, so white with a null
    // margin reads 白勝.
    if (!winner || winner->is_null())
        return {};
    const QString who = kvjson::textFormOrNone(*winner).value_or(QString());
    if (who == u"draw"_s)
        return u"持碁"_s;
    const QString side = who == u"black"_s ? u"黒"_s : u"白"_s;
    const Json* margin = egMember(map, "margin");
    if (!margin || margin->is_null())
        return side + u"勝"_s;
    return side + game_result_text::mokuText(*margin) + u"勝"_s;
}

QString mailResignedText()
{
    return u"投了しました"_s;
}

}  // namespace mail_game_core
