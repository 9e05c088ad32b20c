#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct GameState;

// The cells of the game room's information panel that are worked out from the state
// alone: the disconnection allowance, a late player's main time, the rank and the
// thinking-time unit.
namespace realtime_game_screen {

// The disconnection cell: "<r> 秒" while the side is connected; "残り<r − e>秒" (never
// below 0; e below 0 counts as 0) while it is away. A missing allowance counts as 300.
QString discCellValue(std::optional<qint64> remaining, qint64 elapsed, bool offline);
// The main time of a player not yet seated, counted down from the last state: the late
// main time less the seconds past the waiting allowance times the multiplier, rounded
// half away from zero and never below 0.
qint64 lateProjectedMain(qint64 lateMain, qint64 elapsed, double lateMult, qint64 lateWait);
// The rank label of a side, "—" when it has none.
QString rankFor(const GameState& state, int colour);
// The thinking-time unit: the conditions' "think_time" when it is an integer, else the
// clock's unit when it is 1 or more, else none.
std::optional<qint64> thinkUnitOf(const GameState& state);

}  // namespace realtime_game_screen
