#include "net/game/lost_lines.h"

void LostLines::take(const GameState& state)
{
    const bool blackNow = lostIn(state, 1);
    const bool whiteNow = lostIn(state, 2);
    // As the game room takes them: a line newly lost is told, black first, and sets the
    // side lost last, white last.
    if (blackNow && !black)
        firstLost = 1;
    if (whiteNow && !white)
        firstLost = 2;
    if (blackNow && !black)
        toldLast = 1;
    else if (whiteNow && !white)
        toldLast = 2;
    black = blackNow;
    white = whiteNow;
}

std::optional<int> LostLines::named() const
{
    if (black && white)
        return toldLast.value_or(1);
    if (black)
        return 1;
    if (white)
        return 2;
    return std::nullopt;
}

bool LostLines::lostIn(const GameState& state, int colour)
{
    const std::optional<PresenceInfo>& presence = colour == 1 ? state.blackPresence : state.whitePresence;
    return presence && presence->disconnected;
}
