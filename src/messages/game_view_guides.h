#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The endgame sentences of the game-view kit that depend on the time-out rule of the
// window ("end_if_idle"), the order of the solo scenes and the proposer; shared by the
// game room, the correspondence board and the recorder. A null "end_if_idle" is none.
namespace game_view_parts {

// What the running out of the window gives, as the tail of a guidance sentence; empty
// when it gives no result.
QString egFinalTail(const Json* endIfIdle);
// The request to resume play, to a player or to a watcher.
QString egReopenGuide(const Json* endIfIdle, bool player);
// The approval of a later proposal whose denial or running out ends the game; none when
// it does not. `noTime` without a time limit (correspondence).
std::optional<QString> egConfirmFinal(const Json* endIfIdle, const QString& label, bool noTime = false);
// Waiting for the solo scene of `colour`, in the order of the solo scenes ("solo_order"
// when it holds both colours, else white then black).
QString egSoloWaitGuide(int colour, const QList<int>& order);
// A proposal of `proposer` (1 black, else white) waiting for the other side; `noTime`
// without a time limit.
QString egProposalGuide(int disagreements, const QString& label, bool noTime, std::optional<int> proposer);

}  // namespace game_view_parts
