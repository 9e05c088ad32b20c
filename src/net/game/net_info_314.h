#pragma once

#include "net/game/game_clock.h"

#include <QString>

#include <optional>

// The running cells of a side's clock in the game room's information panel.
namespace net_info_314 {

// The byo-yomi cell: "0 秒" once expired (under "nhk" once past the first period), the
// seconds left of the running period, else the period's length, each with " 秒".
QString netByoText(const ClockView& view, bool nhk, int periodSec);
// The thinking-time cell: "0 秒" once expired; under "nhk" past the first period the
// seconds left of the running unit; else the unit's length, or "— 秒" without a unit.
QString netThinkText(const ClockView& view, bool nhk, std::optional<qint64> unit);

}  // namespace net_info_314
