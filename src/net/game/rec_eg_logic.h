#pragma once

#include "net/game/endgame_snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The recorder's endgame rules: which side it acts for, the buttons that side sees and
// what they send, what a board tap does, and the guide lines. The recorder plays both
// players' parts, so every rule takes the acting side as the player.
namespace rec_logic_324 {

// The endgame situation: a change of it lets the acting side follow the negotiation.
QString recAutoKey(const EndgameSnapshot& eg);
// The side the situation asks for: the one still to press 完了 in the joint marking, else
// the single side "relay"."actors" names; none otherwise.
std::optional<int> recAutoAs(const EndgameSnapshot& eg, const QList<int>& actors);

// The labels of the acting side's buttons, in their order.
QStringList recEgLabels(const EndgameSnapshot& eg, int actAs);

// What a button sends as "action" and whether it may be pressed.
struct RecEgPress {
    QString action;
    bool enabled = true;

    friend bool operator==(const RecEgPress&, const RecEgPress&) = default;
};
RecEgPress recEgPress(const QString& label, const EndgameSnapshot& eg, int actAs);

// A board tap in the endgame: a step to send, or a hint to show.
struct RecNegTap {
    QString action;  // "dead" or "teire"; empty when a hint is shown instead
    bool own = true;
    QString hint;

    friend bool operator==(const RecNegTap&, const RecNegTap&) = default;
};
// None when the tap does nothing. `stone`: the live position holds a stone on the point.
std::optional<RecNegTap> recNegTap(const EndgameSnapshot& eg, int actAs, bool ownSide, bool rightButton, bool stone);

// The line shown when the acting side has nothing to press.
QString recEgNoAction(int actAs);
// The guide line (empty when the state is not one the tables list).
QString recEgGuide(const EndgameSnapshot& eg, int actAs);
// The remaining-dame warnings under the guide line.
QStringList recEgDameLines(const EndgameSnapshot& eg, int actAs);
// The acting side may mark for the other side (相手方).
bool recEgSideSwitch(const EndgameSnapshot& eg, int actAs);

}  // namespace rec_logic_324
