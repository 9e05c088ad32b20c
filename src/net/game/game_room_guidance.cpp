/*
 * Chooses the texts and colours of the game room's message box. messageLines reads one GuideFacts
 * in two passes: it first stacks the lines that may stand together, such as endgame guidance,
 * declines, the result and notes on a count or proposal, and only when none came up does it look
 * for a single notice about the start, a late player, a relay, the setup or the turn. For the
 * endgame, egGuidance gives the text and egGuideMine its colour, so the two have to agree on the
 * record's states. Nothing is kept between calls.
 */
#include "net/game/game_room_guidance.h"

#include "messages/endgame_msg.h"
#include "messages/game_view_guides.h"
#include "messages/start_msg.h"
#include "net/game/game_clock.h"
#include "net/game/game_result_text.h"
#include "net/game/game_room_rules.h"
#include "net/game/game_state.h"
#include "util/game/game_view_endgame.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using game_view_parts::GvMsgLine;

namespace {

const QString kGuideStoppedJoint = u"対局停止になりました。両者による共同終局案作成です。2分経過は、白方独自の終局案作成になります。"_s;
const QString kGuideOwnDecline = u"対局再開の拒否の意思表示を行いました。相手方の［再開］または［拒否］をお待ち下さい。"_s;
const QString kGuideOppDecline = u"相手方が対局再開の拒否の意思表示を行いました。"_s;
const QString kGuideSideDeclineTail = u"方が対局再開の拒否の意思表示を行いました。"_s;
const QString kGuideRepeat = u"同じ局面が2回現れました。（三コウ・長生の可能性があります）"_s;
const QString kGuideProposalHead = u"終局案："_s;
const QString kGuideSeki = u"セキ石（▲△）が発生しております。間違いの場合は訂正ボタンを押され、関連石から「駄目詰め」、または「死に石指定」を行って下さい。"_s;
const QString kGuideStartNotYet = u"定刻になりましたら、［開始］が押せるようになります。"_s;
// Not shown from here: messageLines compares the state's startWhy with it, character for
// character, to give observers a text of their own. Rewording it alone breaks that match.
const QString kGuideNotArrivedWhy = u"お相手がまだお見えでございません（お見えになりましたら、［開始］が押せます）。"_s;
const QString kGuidePlayersLineDown = u"対局者の回線が切れております。お戻りをお待ち下さい。"_s;
const QString kGuidePlayersLate = u"対局者が遅刻しております。しばらくお待ちください。なお、遅刻はペナルティとして、持時間が３倍の消費です。"_s;
const QString kGuideLateWaitingPlayers = u"お相手がお見えになるまで、お待ちください（盤と時計は止まっております）。"_s;
const QString kGuidePregameStart = u"対局を開始される際は「開始」ボタンを押して下さい。"_s;
// The 30 seconds named in this text and the three after it are fixed wording, not filled in from a
// countdown, so a changed limit has to be carried into each.
const QString kGuidePregameWaitOpp = u"相手方が対局開始するまで、しばしお待ち下さい。制限時間「30秒」の超過は対局開始になります。"_s;
const QString kGuidePregameOppPressed = u"相手方から対局開始がありました。「開始」ボタンを押して下さい。制限時間「30秒」の超過は対局開始です。"_s;
const QString kGuideSetupBlack = u"置石を自由に置いて下さい。「定型」ボタンで正規の定型置石が自動挿入されます。制限時間「30秒」が超過すると定型置石になります。"_s;
const QString kGuideSetupOthers = u"黒方の置き石が完了するまで、しばしお待ち下さい。制限時間「30秒」が超過すると、正規の定型置石で開始になります。"_s;
const QString kGuideBlackThinking = u"黒の考慮中です。"_s;
const QString kGuideWhiteThinking = u"白の考慮中です。"_s;
const QString kGuideCalcWaitObservers = u"対局者の終局処理が終了するまで暫くお待ち下さい。"_s;
const QString kGuideCalcWaitOpp = u"相手方の終局処理が終了するまで暫くお待ち下さい。"_s;
const QString kGuideCalcOppDone = u"相手方の終局処理が終わりました。貴殿の終局処理が終わりましたら完了ボタンを押して下さい。"_s;
// egGuidance may append the tail about the running out of the window straight to this text or to
// black's below, so both end as complete sentences.
const QString kGuideWhiteOwnSolo = u"白方の独自操作による終局案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。［×印全消去］ボタンで、いま選んでいる側の×印をまとめて消せます。"_s;
const QString kGuideBlackOwnSolo = u"黒方の独自操作による終局案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。［×印全消去］ボタンで、いま選んでいる側の×印をまとめて消せます。"_s;
const QString kGuideWhiteSoloWait = u"白方の独自終局案作成です。暫くお待ち下さい。"_s;
const QString kGuideBlackSoloWait = u"黒方の独自終局案作成です。暫くお待ち下さい。"_s;
const QString kGuideJointObservers = u"両者共同による終局案作成です。両者の終局処理が終わるまで暫くお待ち下さい。"_s;
const QString kGuideJointPlayers = u"両者共同による終局案作成です。各自、相手方の石挿入と自分方の死に石指定／解除は出来ません。×印と、自分が置いた挿入石は、同じ所をもう一度押すと取り消せます。"_s;
const QString kGuideCorrectingProposer = u"相手方の独自操作による修正案作成です。暫くお待ち下さい。"_s;
const QString kGuideCorrectingOther = u"独自操作による修正案作成です。相手方の石挿入と自分方の死に石指定／解除は［相手方］ボタンで行います（［自分方］のままなら右クリックでも出来ます）。"_s;
const QString kGuideAssentWaitProposer = u"相手方が終局案を確認しています。［合意］により勝敗結果画面が起動されます。暫くお待ち下さい。"_s;
const QString kGuideAssentSolo = u"相手方の独自終局案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。承認できない場合は［不合意］ボタンで速やかに修正案の作成に進めます。"_s;
const QString kGuideAssentCorrection = u"相手方の修正案の提示です。［合意］ボタンを押すと勝敗結果画面が起動し、承認・否認を行えます。"_s;
const QString kGuideRelayReopenObservers = u"両者に対する対局再開の要請です。"_s;

QString guideSideWord(int colour)
{
    return colour == 1 ? u"黒"_s : u"白"_s;
}

// The side other than the proposer's (white's proposal when none is named).
QString guideOtherSide(const EndgameSnapshot& record)
{
    return record.proposer == 1 ? u"白"_s : u"黒"_s;
}

// The pointer leads into the record itself and is good only while the record lives; null means the
// record names no outcome for an idle window.
const Json* guideIdle(const EndgameSnapshot& record)
{
    return record.endIfIdle ? &*record.endIfIdle : nullptr;
}

QString guideLabel(const std::optional<Json>& result)
{
    return game_result_text::winLabel(result);
}

// Seconds left of a countdown the state gave, counted on from its arrival, as mm:ss.
QString guideTimeLeft(std::optional<int> value, qint64 sinceState)
{
    // With 90 given and 25 seconds gone by this is 01:05. A negative elapsed time counts as zero,
    // so the countdown does not rise above what was given, and mmss holds a spent or missing value
    // at 00:00.
    return realtime_game_screen::mmss(qint64(value.value_or(0)) - std::max<qint64>(sinceState, 0));
}

}  // namespace

namespace realtime_game_screen {

int messageBoxHeight(bool negotiating)
{
    return negotiating ? 126 : 84;
}

QString egProposedCorrectingGuide(bool observer, int ownColour, std::optional<int> proposer)
{
    // The side that did not propose does the correcting, hence the swap: proposer 1 tells
    // observers to wait for white.
    if (observer)
        return EndgameMsg::correctWaitBy(proposer == 1 ? u"白"_s : u"黒"_s);
    // An empty proposer equals no colour, so a player then gets the corrector's text.
    if (proposer == ownColour)
        return kGuideCorrectingProposer;
    return kGuideCorrectingOther;
}

QString egGuidance(const EndgameSnapshot& record, int colour, bool calcMine, bool relayRec)
{
    const bool player = colour == 1 || colour == 2;
    const bool joint = record.scene == game_view_parts::kEgJointScene;
    if (record.egState == u"negotiation"_s) {
        // In the joint scene calcPressed lists the sides that are done. With only black in it,
        // black is told to wait and white to finish; while it is empty, the general joint text
        // further down applies.
        if (joint && !record.calcPressed.isEmpty()) {
            if (!player)
                return kGuideCalcWaitObservers;
            return record.calcPressed.contains(colour) ? kGuideCalcWaitOpp : kGuideCalcOppDone;
        }
        const QString tail = game_view_parts::egFinalTail(guideIdle(record));
        const int solo = game_view_parts::egSoloColour(record.scene);
        if (solo != 0) {
            const QString ownSolo = solo == 2 ? kGuideWhiteOwnSolo : kGuideBlackOwnSolo;
            // With a tail, everyone but the working side gets one waiting text that carries it, so
            // relayRec and soloOrder count only when the tail is empty.
            if (!tail.isEmpty())
                return colour == solo ? ownSolo + tail : EndgameMsg::soloWaitFinal(guideSideWord(solo), tail);
            if (colour == solo)
                return ownSolo;
            if (relayRec)
                return solo == 2 ? kGuideWhiteSoloWait : kGuideBlackSoloWait;
            return game_view_parts::egSoloWaitGuide(solo, record.soloOrder);
        }
        return player ? kGuideJointPlayers : kGuideJointObservers;
    }
    if (record.egState == u"calculated"_s) {
        const QString tail = game_view_parts::egFinalTail(guideIdle(record));
        if (!player)
            return kGuideCalcWaitObservers + tail;
        if (calcMine)
            return EndgameMsg::calcResult(guideLabel(record.calc)) + tail;
        return kGuideCalcWaitOpp + tail;
    }
    if (record.egState == u"proposed"_s) {
        // A correction under way comes before the assent and confirm steps, whatever their flags
        // say.
        if (record.correcting)
            return egProposedCorrectingGuide(!player, colour, record.proposer);
        const bool proposer = player && record.proposer == colour;
        // No assent is needed or it has been given, so the texts in this branch name the result;
        // those for a pending assent below leave it out.
        if (!record.assentRequired || record.assented) {
            const QString label = guideLabel(record.proposal);
            if (player && !proposer) {
                // egConfirmFinal is tried only after a disagreement and may give nothing, in which
                // case the ordinary confirm text follows.
                if (record.disagreements > 0)
                    if (const std::optional<QString> final = game_view_parts::egConfirmFinal(guideIdle(record), label))
                        return *final;
                return record.disagreements == 0 ? EndgameMsg::confirmFirstProposal(label)
                                                 : EndgameMsg::confirmProposal(label);
            }
            return game_view_parts::egProposalGuide(record.disagreements, label, relayRec, record.proposer);
        }
        if (!player)
            return EndgameMsg::assentWaitObs(guideOtherSide(record));
        if (proposer)
            return kGuideAssentWaitProposer;
        return record.disagreements == 0 ? kGuideAssentSolo : kGuideAssentCorrection;
    }
    if (record.egState == u"reopen_request"_s) {
        if (!player && relayRec)
            return kGuideRelayReopenObservers;
        return game_view_parts::egReopenGuide(guideIdle(record), player);
    }
    // An unknown state gives an empty text, which messageLines turns into no line at all.
    return {};
}

// Follows the branches of egGuidance: true where its text asks this player to act, false where it
// asks to wait. A new state or step belongs in both.
bool egGuideMine(const EndgameSnapshot& record, int colour, bool calcMine)
{
    if (colour != 1 && colour != 2)
        return false;
    if (record.egState == u"negotiation"_s) {
        // With only 2 in calcPressed, black still has work to do and gets true, while white gets
        // false.
        if (record.scene == game_view_parts::kEgJointScene)
            return !record.calcPressed.contains(colour);
        return game_view_parts::egSoloColour(record.scene) == colour;
    }
    if (record.egState == u"calculated"_s)
        return calcMine;
    // Confirming, assenting and correcting all fall to the side that did not propose, so one test
    // covers the three. With no proposer named, both players get true.
    if (record.egState == u"proposed"_s)
        return record.proposer != colour;
    return record.egState == u"reopen_request"_s;
}

QList<GvMsgLine> messageLines(const GuideFacts& facts)
{
    QList<GvMsgLine> lines;
    const GameState* state = facts.state;
    const int colour = facts.colour;
    const bool player = colour == 1 || colour == 2;
    // Without a state the status stays empty and matches none of the names below, which is why the
    // status tests can go on to read state without a null check.
    const QString status = state ? state->status : QString();
    const bool negotiating = status == u"negotiation"_s || status == u"calculated"_s;
    const EndgameSnapshot* record = state && state->endgame ? &*state->endgame : nullptr;
    const bool relayRec = state && state->isRelay && state->relayRec;
    // The lambda's colour is the text's and hides the member's colour of the same name; left out,
    // it stays unset in the line.
    const auto add = [&lines](const QString& text, std::optional<quint32> colour = std::nullopt, bool bold = false) {
        lines.append(GvMsgLine{text, colour, bold});
    };

    if (negotiating && record) {
        if (game_view_parts::egShowStoppedJoint(record->calcPressed, record->dead, record->egState,
                                                record->inserted, relayRec, record->scene))
            add(kGuideStoppedJoint, kGuideGreen);
        const QString guidance = egGuidance(*record, colour, facts.calcMine, relayRec);
        if (!guidance.isEmpty())
            add(guidance, egGuideMine(*record, colour, facts.calcMine) ? kGuideRed : kGuideGreen);
    }
    if (record && record->egState == u"reopen_request"_s && !record->declined.isEmpty()) {
        if (player && record->declined.contains(colour))
            add(kGuideOwnDecline, kGuideRed, true);
        // With both sides in declined, black sees the own line and one for the opponent, while an
        // observer, whose colour matches neither, gets a line naming each side.
        for (int side : record->declined)
            if (side != colour)
                add(player ? kGuideOppDecline : guideSideWord(side) + kGuideSideDeclineTail, kGuideGreen);
    }
    if (status == u"finished"_s && state->result)
        add(facts.resultMessage, kGuideRed, true);
    if (!facts.status.isEmpty())
        add(facts.status, kGuideRed, true);
    // As a line of the first pass, this also keeps the reopen, pass and turn notices at the end
    // from showing.
    if (status == u"playing"_s && state->repeatCount >= 2)
        add(kGuideRepeat, kGuideRed, true);
    if (record && record->egState == u"calculated"_s && record->calc && facts.resultVisible) {
        add(kGuideProposalHead + guideLabel(record->calc));
        if (!record->calcSeki.isEmpty())
            add(kGuideSeki, kGuideRed, true);
        if (record->calcDameLeft > 0 && player && facts.calcMine)
            add(EndgameMsg::dameLeft(u"訂正"_s), kGuideRed, true);
    }
    if (record && record->egState == u"proposed"_s && record->proposal && facts.resultVisible) {
        const Json* black = kvjson::member(*record->proposal, "blackScore");
        const Json* white = kvjson::member(*record->proposal, "whiteScore");
        // A proposer other than 1, a missing one included, is named as white, in line with
        // guideOtherSide.
        add(EndgameMsg::proposalSummary(guideSideWord(record->proposer == 1 ? 1 : 2),
                                        game_result_text::mokuText(black ? *black : Json()),
                                        game_result_text::mokuText(white ? *white : Json()),
                                        guideLabel(record->proposal)));
        // The reminder names 否認, so it waits until no assent is pending and no correction is under
        // way, and goes only to the player who did not propose.
        const bool assentPending = record->assentRequired && !record->assented;
        if (record->proposalDameLeft > 0 && player && record->proposer != colour && !record->correcting
            && !assentPending)
            add(EndgameMsg::dameLeft(u"否認"_s), kGuideRed, true);
    }
    // From here on state is not null and the box is still empty. One line at most is added, so the
    // order of the cases is their rank.
    if (!lines.isEmpty() || !state)
        return lines;

    if (status == u"pregame"_s && state->hasLate) {
        const QList<int>& pressed = state->startPressed;
        // Both values are tested by name, since a state that gave neither belongs to the automatic
        // start in the last branch.
        if (state->startEnabled == false) {
            QString why = state->startWhy.value_or(kGuideStartNotYet);
            if (!player && why == kGuideNotArrivedWhy) {
                const auto down = [](const std::optional<PresenceInfo>& p) { return p && p->disconnected; };
                const auto absent = [](const std::optional<PresenceInfo>& p) { return p && p->notArrived; };
                const bool lineDown = down(state->blackPresence) || down(state->whitePresence);
                const bool notArrived = absent(state->blackPresence) || absent(state->whitePresence);
                // The broken line is named only when nobody is still to arrive: with black
                // disconnected and white not arrived, observers read about lateness. The lateness
                // text also serves when neither flag is set.
                why = lineDown && !notArrived ? kGuidePlayersLineDown : kGuidePlayersLate;
            }
            add(why, kGuideTeal);
        } else if (state->startEnabled == true) {
            const QString remain = guideTimeLeft(state->startRemain, facts.sinceState);
            // The own press is tested first, so a player who has pressed sees that text even when
            // both have. 3 - colour is the other side: 2 for 1, and 1 for 2.
            if (player && pressed.contains(colour))
                add(StartMsg::eventStartPressedSelf(remain), kGuideTeal);
            else if (player && pressed.contains(3 - colour))
                add(StartMsg::eventStartPressedOpp(remain), kGuideRed);
            else if (!player && !pressed.isEmpty())
                add(StartMsg::eventStartPressedObserver(remain), kGuideTeal);
            else {
                // Nobody has pressed yet, so startGraceRemain is counted down here instead of
                // startRemain.
                const QString grace = guideTimeLeft(state->startGraceRemain, facts.sinceState);
                add(player ? StartMsg::eventStartReady(grace) : StartMsg::eventStartReadyObserver(grace), kGuideTeal);
            }
        } else {
            add(StartMsg::eventAutoStart(guideTimeLeft(state->lateStartRemain, facts.sinceState)), kGuideTeal);
        }
        return lines;
    }
    if (status == u"playing"_s && state->lateWaiting) {
        add(player ? kGuideLateWaitingPlayers : kGuidePlayersLate, kGuideRed);
        return lines;
    }
    // A relay notice replaces the ordinary pregame, setup and turn texts, but gives way to the two
    // late cases above.
    if (const std::optional<QString> relay = GameClock::relayNoticeText(*state)) {
        add(*relay, kGuideTeal);
        return lines;
    }
    if (status == u"pregame"_s) {
        const QList<int>& pressed = state->startPressed;
        if (!player)
            add(kGuidePregameStart, kGuideTeal);
        else if (pressed.contains(colour))
            add(kGuidePregameWaitOpp, kGuideTeal);
        else if (!pressed.contains(3 - colour))
            add(kGuidePregameStart, kGuideTeal);
        else
            add(kGuidePregameOppPressed, kGuideRed);
        return lines;
    }
    if (status == u"setup"_s) {
        add(colour == 1 ? kGuideSetupBlack : kGuideSetupOthers, kGuideRed);
        return lines;
    }
    if (status == u"playing"_s) {
        // A reopen notice outranks a pass notice, and either replaces the line about whose turn it
        // is. reopenMyTurn sets colour and weight together: red and bold, else plain green.
        if (facts.reopenNotice)
            add(*facts.reopenNotice, facts.reopenMyTurn ? kGuideRed : kGuideGreen, facts.reopenMyTurn);
        else if (facts.passNotice)
            add(*facts.passNotice, kGuideRed, true);
        else
            add(state->turn == 1 ? kGuideBlackThinking : kGuideWhiteThinking, kGuideRed);
    }
    return lines;
}

}  // namespace realtime_game_screen
