#pragma once

#include "net/game/game_room_endgame.h"
#include "net/mail/mail_endgame.h"

#include <QString>

#include <optional>

// What the correspondence board offers in each endgame step: the buttons with their
// actions, colours and enabling, the side chips and the grey notes, and what a tap on the
// board does. `egCorrecting`: the member corrects the other side's proposal;
// `myStep`: the member is among the step's actors; `reopenQueued`: the member's 再開
// waits to be sent.
namespace mail_game_core {

realtime_game_screen::EgButton mailEgButton(const QString& label, const MailEndgame& eg, int myColour,
                                            bool egCorrecting, bool reopenQueued);
// The button's colour (ARGB).
quint32 mailEgButtonColour(const QString& label);
realtime_game_screen::EgControls mailEgControls(const MailEndgame& eg, int myColour, bool myStep, bool egCorrecting,
                                                bool reopenQueued);

// A tap on the board while negotiating: the sentence that refuses it, or the action to
// send ("toggle_dead" on a stone, "place_stone" on an empty point) with the side it acts
// for; neither when nothing happens. `own` is the side mode, already inverted for a
// secondary press.
struct MailEgTap {
    std::optional<QString> refusal;
    QString action;
    bool own = true;
    friend bool operator==(const MailEgTap&, const MailEgTap&) = default;
};
MailEgTap mailEgTap(const MailEndgame& eg, int myColour, bool egCorrecting, bool own, bool occupied);

}  // namespace mail_game_core
