/*
 * Maps an endgame step to its buttons, notes and side chips, and a board tap to a refusal or an
 * action. mailEgControls picks the labels by egState through egButtons146, and egRow turns each
 * into a button and a colour, so whether a button appears and whether it is enabled are decided
 * separately. Nothing is stored; results follow from the record and the flags passed in. mailEgTap
 * branches on the same states by itself, so a changed step needs a look at both.
 */
#include "net/mail/mail_eg_controls.h"

#include "util/game/game_view_endgame.h"

using namespace Qt::StringLiterals;
using realtime_game_screen::EgButton;
using realtime_game_screen::EgControls;

namespace {

constexpr quint32 kEgDark = 0xFF1C1C1C;
constexpr quint32 kEgSlate = 0xFF37474F;
constexpr quint32 kEgWine = 0xFF6D3540;
const QString kEgWaitNote = u"相手方の終局処理が終了するまで暫くお待ち下さい。"_s;
const QString kEgReopenQueuedNote = u"［再開］は送信待ちに入りました（［送信］で対局が再開されます）"_s;

bool egJoint(const MailEndgame& eg)
{
    return eg.scene == game_view_parts::kEgJointScene;
}

// calcPressed holds colours, 1 for black and 2 for white. A press counts here only in the joint
// scene of a negotiation.
bool egPressedByMe(const MailEndgame& eg, int myColour)
{
    return eg.egState == u"negotiation"_s && egJoint(eg) && eg.calcPressed.contains(myColour);
}

EgControls egRow(const QStringList& labels, const MailEndgame& eg, int myColour, bool egCorrecting, bool reopenQueued)
{
    EgControls controls;
    for (const QString& label : labels) {
        controls.buttons.append(mail_game_core::mailEgButton(label, eg, myColour, egCorrecting, reopenQueued));
        controls.colours.insert(label, mail_game_core::mailEgButtonColour(label));
    }
    return controls;
}

}  // namespace

namespace mail_game_core {

EgButton mailEgButton(const QString& label, const MailEndgame& eg, int myColour, bool egCorrecting, bool reopenQueued)
{
    const bool declined = eg.declined.contains(myColour);
    // pressedDone reads calcPressed alone, while the reopen rule gets the narrower egPressedByMe.
    // Declining stays open until the member has declined or has a reopen waiting to be sent.
    return realtime_game_screen::egButtonOf(
        label, {.correcting = egCorrecting,
                .pressedDone = eg.calcPressed.contains(myColour),
                .calculated = eg.egState == u"calculated"_s,
                .reopenEnabled = game_view_parts::egReopenEnabled(egPressedByMe(eg, myColour), eg.canReopen,
                                                                  eg.egState, declined, reopenQueued),
                .declineEnabled = !declined && !reopenQueued});
}

EgControls mailEgControls(const MailEndgame& eg, int myColour, bool myStep, bool egCorrecting, bool reopenQueued)
{
    using game_view_parts::egButtons146;
    using game_view_parts::EgButtonFlags146;
    const auto row = [&](const QStringList& labels) { return egRow(labels, eg, myColour, egCorrecting, reopenQueued); };
    if (eg.egState == u"negotiation"_s) {
        // A member who is not acting gets the row for onlookers, without side chips or the joint
        // warning.
        if (!myStep)
            return row(egButtons146(eg.canReopen, eg.egState, false, eg.scene));
        EgControls controls = row(egButtons146(eg.canReopen, eg.egState, true, eg.scene,
                                               EgButtonFlags146{.calcWaiting = egPressedByMe(eg, myColour)}));
        controls.sideRow = true;
        controls.showJointWarn = true;
        controls.oppAllowed =
            game_view_parts::egSideSwitchAllowed(egCorrecting, eg.egState, myColour, eg.proposer, eg.scene);
        // This looks at calcPressed in any scene, whereas calcWaiting above is set in the joint
        // scene only.
        if (eg.calcPressed.contains(myColour))
            controls.notes << kEgWaitNote;
        return controls;
    }
    if (eg.egState == u"calculated"_s) {
        // The side that is not acting has nothing to press here, just the waiting note.
        if (!myStep) {
            EgControls wait;
            wait.notes << kEgWaitNote;
            return wait;
        }
        // calcMine can be a constant because the waiting side has already returned.
        return row(egButtons146(eg.canReopen, eg.egState, true, eg.scene,
                                EgButtonFlags146{.calcCorrect = eg.calcCorrect, .calcMine = true}));
    }
    if (eg.egState == u"proposed"_s) {
        // The proposer waits for the other side's answer and is offered nothing.
        if (eg.proposer == myColour)
            return {};
        if (egCorrecting) {
            EgControls controls =
                row(egButtons146(eg.canReopen, eg.egState, true, eg.scene, EgButtonFlags146{.correcting = true}));
            controls.sideRow = true;
            controls.oppAllowed =
                game_view_parts::egSideSwitchAllowed(egCorrecting, eg.egState, myColour, eg.proposer, eg.scene);
            return controls;
        }
        // Assent is asked for until it is given: required and not yet assented passes true and
        // false, and after the assent it passes false and true.
        const bool assentPending = eg.assentRequired && !eg.assented;
        return row(egButtons146(eg.canReopen, eg.egState, true, eg.scene,
                                EgButtonFlags146{.assentRequired = assentPending, .assented = eg.assented}));
    }
    if (eg.egState == u"reopen_request"_s) {
        // Both sides may answer a reopen request, so myStep is not consulted.
        EgControls controls = row(egButtons146(eg.canReopen, eg.egState, true, eg.scene));
        if (reopenQueued)
            controls.notes << kEgReopenQueuedNote;
        return controls;
    }
    return {};
}

// The label text itself is the key, so a reworded label that is not changed here too falls through
// to slate.
quint32 mailEgButtonColour(const QString& label)
{
    if (label == u"完了"_s || label == u"提示"_s || label == u"合意"_s)
        return kEgDark;
    if (label == u"独自案作成"_s || label == u"不合意"_s || label == u"否認"_s || label == u"拒否"_s)
        return kEgWine;
    return kEgSlate;
}

MailEgTap mailEgTap(const MailEndgame& eg, int myColour, bool egCorrecting, bool own, bool occupied)
{
    const auto refuse = [](const QString& text) { return MailEgTap{text, QString(), true}; };
    if (eg.egState == u"proposed"_s) {
        // While correcting, a proposed step accepts taps and falls through to the action at the
        // end.
        if (!egCorrecting)
            return refuse(u"認否中です（承認／否認）"_s);
    } else if (eg.egState == u"calculated"_s) {
        return refuse(u"［訂正］で終局案作成画面に戻ってから操作してください"_s);
    } else if (eg.egState == u"negotiation"_s) {
        // Tested before the side check, so a member who has already finished is told to go back
        // first, whichever side is selected.
        if (egJoint(eg) && eg.calcPressed.contains(myColour))
            return refuse(u"［完了］済みです。［訂正］で終局案作成に戻ってから操作して下さい"_s);
        if (egJoint(eg) && !own)
            return refuse(realtime_game_screen::kEgJointWarn);
    } else {
        return {};
    }
    // Outside the joint scene `own` may be false: a tap on a stone then gives "toggle_dead" for
    // the other side.
    return {std::nullopt, occupied ? u"toggle_dead"_s : u"place_stone"_s, own};
}

}  // namespace mail_game_core
