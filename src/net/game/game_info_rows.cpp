/*
 * Works out single cells of the information panel from the numbers or the state handed in; the
 * functions keep nothing between calls and share no data, so their order does not matter.
 */
#include "net/game/game_info_rows.h"

#include "net/game/game_state.h"
#include "util/json/json.h"

#include <algorithm>
#include <cmath>

namespace realtime_game_screen {

QString discCellValue(std::optional<qint64> remaining, qint64 elapsed, bool offline)
{
    const qint64 r = remaining.value_or(300);
    if (!offline)
        return QString::number(r) + QStringLiteral(" 秒");
    return QStringLiteral("残り") + QString::number(std::max<qint64>(r - std::max<qint64>(elapsed, 0), 0))
        + QStringLiteral("秒");
}

qint64 lateProjectedMain(qint64 lateMain, qint64 elapsed, double lateMult, qint64 lateWait)
{
    const qint64 past = std::max<qint64>(elapsed - std::max<qint64>(lateWait, 0), 0);
    const double lost = double(past) * (std::isfinite(lateMult) ? lateMult : 0.0);
    // With 600 left, 50 elapsed, a wait of 30 and a multiplier of 2, 20 seconds count, 40 are lost
    // and 560 remain.
    const double left = std::round(double(lateMain) - lost);
    if (!(left > 0))
        return 0;
    // double(INT64_MAX) rounds up to 2^63, which no longer fits the type, so equality has to take
    // the capped branch too.
    return left >= double(INT64_MAX) ? INT64_MAX : qint64(left);
}

QString rankFor(const GameState& state, int colour)
{
    const std::optional<PlayerInfo>& player = colour == 1 ? state.blackPlayer : state.whitePlayer;
    if (!player || player->rankLabel.isEmpty())
        return QStringLiteral("—");
    return player->rankLabel;
}

std::optional<qint64> thinkUnitOf(const GameState& state)
{
    // An integer here wins even when it is 0 or negative; the lower limit of 1 applies to the
    // clock's unit alone.
    if (state.conds && state.conds->is_object())
        if (const Json* think = kvjson::member(*state.conds, "think_time"); think && think->is_number_integer())
            return think->is_number_unsigned() ? qint64(std::min<quint64>(think->get<quint64>(), quint64(INT64_MAX)))
                                               : think->get<qint64>();
    if (state.extraSec >= 1)
        return state.extraSec;
    return std::nullopt;
}

}  // namespace realtime_game_screen
