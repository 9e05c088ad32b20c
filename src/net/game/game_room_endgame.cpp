/*
 * Decides what a player sees and can do while the end of a game is settled, and turns the choice
 * into a client message. egControls picks a row of labels from the endgame step, the scene and the
 * player's part in it, and egButton gives each label its action and enabled state from the same
 * snapshot. A pressed button goes out through sendEgAction. A press on the board is first judged
 * by egTap or setupTap, which only return a BoardTap, and sendTap then sends it. Nothing is stored
 * here, so each answer is as fresh as the snapshot passed in.
 */
#include "net/game/game_room_endgame.h"

#include "net/game/game_state.h"
#include "net/game/realtime_client.h"
#include "util/game/game_view_endgame.h"

using namespace Qt::StringLiterals;
using game_view_parts::EgButtonFlags146;

namespace {

// Answers to a press that must not become a mark. The first two belong to the proposed step, for
// the proposer and for the side that has to answer.
const QString kTapProposerWait = u"相手方が終局案を確認しています。暫くお待ち下さい。"_s;
const QString kTapByButtons = u"承認・否認はボタンで行って下さい。"_s;
// For the member whose count is on the table; kTapCalcWait is for everyone else in that step.
const QString kTapReviseFirst = u"［訂正］で終局案作成画面に戻ってから操作してください"_s;
const QString kTapCalcWait = u"相手方の終局処理が終了するまで暫くお待ち下さい。"_s;
const QString kTapPressed = u"［完了］済みです。［訂正］で終局案作成に戻ってから操作して下さい"_s;
const QString kTapOccupied = u"すでに石があります"_s;

// Keeps the order of `labels` as the button order. Colours and notes stay empty, so a row built
// from no labels counts as empty() until a caller turns on the side row.
realtime_game_screen::EgControls controlsRow(const QStringList& labels, const EndgameSnapshot& record, int colour)
{
    realtime_game_screen::EgControls controls;
    for (const QString& label : labels)
        controls.buttons.append(realtime_game_screen::egButton(label, record, colour));
    return controls;
}

bool tapJoint(const EndgameSnapshot& record)
{
    return record.scene == game_view_parts::kEgJointScene;
}

}  // namespace

namespace realtime_game_screen {

bool oppModeAllowed(const EndgameSnapshot& record, int colour)
{
    return game_view_parts::egSideSwitchAllowed(record.correcting, record.egState, colour, record.proposer,
                                                record.scene);
}

EgControls egControls(const EndgameSnapshot& record, int colour, bool calcMine)
{
    const bool joint = tapJoint(record);
    if (record.egState == u"negotiation"_s) {
        // 0 means that no single side is drafting. When the other colour drafts alone, this player
        // gets the row built for a non-drafter and no side chips.
        const int solo = game_view_parts::egSoloColour(record.scene);
        if (solo != 0 && solo != colour)
            return controlsRow(game_view_parts::egButtons146(record.canReopen, record.egState, false, record.scene),
                               record, colour);
        // In the joint scene both sides press 完了, so a player who already has gets the waiting
        // row. In other scenes the flag stays false even if the colour is in calcPressed.
        const EgButtonFlags146 flags{.calcWaiting = joint && record.calcPressed.contains(colour)};
        EgControls controls = controlsRow(
            game_view_parts::egButtons146(record.canReopen, record.egState, true, record.scene, flags), record, colour);
        controls.sideRow = true;
        controls.showJointWarn = true;
        controls.oppAllowed = oppModeAllowed(record, colour);
        return controls;
    }
    // Only the side whose count is on the table gets buttons here; the other side's block is
    // empty.
    if (record.egState == u"calculated"_s) {
        if (!calcMine)
            return {};
        return controlsRow(game_view_parts::egButtons146(record.canReopen, record.egState, true, record.scene,
                                                         EgButtonFlags146{.calcCorrect = record.calcCorrect,
                                                                          .calcMine = true}),
                           record, colour);
    }
    if (record.egState == u"proposed"_s) {
        // The proposer has nothing to press while the other side answers, so this test comes
        // before the correction and assent cases.
        if (record.proposer == colour)
            return {};
        // A correction is drafted on the board, so the side chips return, but without the
        // joint-scene note, which only negotiation turns on.
        if (record.correcting) {
            EgControls controls = controlsRow(
                game_view_parts::egButtons146(record.canReopen, record.egState, true, record.scene,
                                              EgButtonFlags146{.correcting = true}),
                record, colour);
            controls.sideRow = true;
            controls.oppAllowed = oppModeAllowed(record, colour);
            return controls;
        }
        // The assent row is used only while assent is both required and still owing; once given,
        // the player gets the plain row.
        if (!record.assentRequired || record.assented)
            return controlsRow(game_view_parts::egButtons146(record.canReopen, record.egState, true, record.scene),
                               record, colour);
        return controlsRow(game_view_parts::egButtons146(record.canReopen, record.egState, true, record.scene,
                                                         EgButtonFlags146{.assentRequired = true, .assented = false}),
                           record, colour);
    }
    if (record.egState == u"reopen_request"_s)
        return controlsRow(game_view_parts::egButtons146(record.canReopen, record.egState, true, record.scene),
                           record, colour);
    return {};
}

// Matches on the exact label text, so a label changed where the rows are built must change here
// too, or its button turns grey with no action. A disabled button still carries its action.
EgButton egButtonOf(const QString& label, const EgButtonState& state)
{
    if (label == u"完了"_s)
        return {label, true, state.correcting ? EgAction::correct : EgAction::propose};
    if (label == u"×印全消去"_s)
        return {label, true, EgAction::eraseDead};
    if (label == u"訂正"_s)
        return {label, true, EgAction::revise};
    if (label == u"独自案作成"_s)
        return {label, !state.pressedDone, EgAction::soloStart};
    if (label == u"提示"_s)
        return {label, true, EgAction::confirm};
    if (label == u"承認"_s)
        return {label, true, EgAction::admit};
    if (label == u"合意"_s)
        return {label, true, EgAction::assent};
    if (label == u"不合意"_s)
        return {label, true, EgAction::startCorrect};
    // The same label has two meanings: in the calculated step it sends denyCalc, in the proposed
    // step startCorrect, as 不合意 does.
    if (label == u"否認"_s)
        return {label, true, state.calculated ? EgAction::denyCalc : EgAction::startCorrect};
    if (label == u"再開"_s)
        return {label, state.reopenEnabled, EgAction::reopen};
    if (label == u"拒否"_s)
        return {label, state.declineEnabled, EgAction::decline};
    return {label, false, EgAction::none};
}

// These strings are protocol names and don't always follow the enumerator: decline becomes
// "decline_reopen". Renaming an enumerator must leave them alone.
QString egActionName(EgAction action)
{
    switch (action) {
    case EgAction::propose:
        return u"propose"_s;
    case EgAction::correct:
        return u"correct"_s;
    case EgAction::eraseDead:
        return u"erase_dead"_s;
    case EgAction::revise:
        return u"revise"_s;
    case EgAction::soloStart:
        return u"solo_start"_s;
    case EgAction::confirm:
        return u"confirm"_s;
    case EgAction::admit:
        return u"admit"_s;
    case EgAction::assent:
        return u"assent"_s;
    case EgAction::startCorrect:
        return u"start_correct"_s;
    case EgAction::denyCalc:
        return u"deny_calc"_s;
    case EgAction::reopen:
        return u"reopen"_s;
    case EgAction::decline:
        return u"decline_reopen"_s;
    case EgAction::none:
        break;
    }
    return {};
}

EgButton egButton(const QString& label, const EndgameSnapshot& record, int colour)
{
    const bool pressedDone = record.calcPressed.contains(colour);
    const bool declined = record.declined.contains(colour);
    // Narrower than pressedDone: it counts only in a joint negotiation and feeds the 再開 rule,
    // while pressedDone greys 独自案作成 in whatever step it is shown.
    const bool pressedOnce = record.egState == u"negotiation"_s && tapJoint(record) && pressedDone;
    return egButtonOf(label, {.correcting = record.correcting,
                              .pressedDone = pressedDone,
                              .calculated = record.egState == u"calculated"_s,
                              .reopenEnabled = game_view_parts::egReopenEnabled(pressedOnce, record.canReopen,
                                                                                record.egState, declined),
                              .declineEnabled = !declined});
}

// Doesn't look at whether the button was enabled; the caller has to test that first.
void sendEgAction(RealtimeClient& client, EgAction action, bool ownSide)
{
    switch (action) {
    case EgAction::propose:
        client.egPropose();
        break;
    case EgAction::correct:
        client.egCorrect();
        break;
    case EgAction::eraseDead:
        client.egEraseDead(ownSide);
        break;
    case EgAction::revise:
        client.egRevise();
        break;
    case EgAction::soloStart:
        client.egSoloStart();
        break;
    case EgAction::confirm:
        client.egConfirm();
        break;
    case EgAction::admit:
        client.egAdmit();
        break;
    case EgAction::assent:
        client.egAssent();
        break;
    case EgAction::startCorrect:
        client.egStartCorrect();
        break;
    case EgAction::denyCalc:
        client.egDenyCalc();
        break;
    case EgAction::reopen:
        client.egReopen();
        break;
    case EgAction::decline:
        client.egDecline();
        break;
    case EgAction::none:
        break;
    }
}

BoardTap egTap(const GameState& state, int colour, bool ownSide, bool secondary, std::optional<Pt> point,
               bool calcMine)
{
    if (!state.endgame)
        return {};
    const EndgameSnapshot& record = *state.endgame;
    // The secondary button flips the chosen side for this press alone: with 自分方 chosen it marks
    // for the opponent, with 相手方 chosen for the member.
    const bool own = secondary ? !ownSide : ownSide;
    // Must come before stoneAt, which needs a point. A press off the board therefore gives no
    // status text either.
    if (!point)
        return {};
    const bool occupied = state.stoneAt(point->x, point->y) != 0;
    const auto status = [](const QString& text) { return BoardTap{BoardTap::Kind::status, text}; };
    if (record.egState == u"proposed"_s) {
        const bool proposer = record.proposer == colour;
        // Only the non-proposer who is correcting gets past this to place marks.
        if (!(record.correcting && !proposer))
            return status(proposer ? kTapProposerWait : kTapByButtons);
    } else if (record.egState == u"calculated"_s) {
        return status(calcMine ? kTapReviseFirst : kTapCalcWait);
    } else if (record.egState == u"negotiation"_s) {
        // Tested before the side, so a player who has pressed 完了 is told to use 訂正 even when
        // pressing for the opponent.
        if (tapJoint(record) && record.calcPressed.contains(colour))
            return status(kTapPressed);
        if (tapJoint(record) && !own)
            return status(kEgJointWarn);
    } else {
        return {};
    }
    // The stone under the press picks the message: dead on an occupied point, teire on an empty
    // one.
    return {occupied ? BoardTap::Kind::dead : BoardTap::Kind::teire, QString(), point->x, point->y, own};
}

BoardTap setupTap(const GameState& state, int colour, std::optional<Pt> point)
{
    // Colour 1 is black; a press by anyone else is ignored without a text.
    if (colour != 1 || !point)
        return {};
    if (state.stoneAt(point->x, point->y) != 0)
        return {BoardTap::Kind::status, kTapOccupied};
    return {BoardTap::Kind::handicap, QString(), point->x, point->y};
}

void sendTap(RealtimeClient& client, const BoardTap& tap)
{
    switch (tap.kind) {
    case BoardTap::Kind::dead:
        client.egDead(tap.x, tap.y, tap.own);
        break;
    case BoardTap::Kind::teire:
        client.egTeire(tap.x, tap.y, tap.own);
        break;
    case BoardTap::Kind::handicap:
        client.sendPlaceHandicap(tap.x, tap.y);
        break;
    // A status text is for the caller to show; nothing goes to the client.
    case BoardTap::Kind::nothing:
    case BoardTap::Kind::status:
        break;
    }
}

}  // namespace realtime_game_screen
