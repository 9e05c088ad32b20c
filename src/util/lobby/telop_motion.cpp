/*
 * Maps progress to a position and speed to a duration, both over the bar's width plus the text's.
 */
#include "util/lobby/telop_motion.h"

#include <algorithm>
#include <cmath>

namespace room_lobby_screen {

double telopOffset(double t, double textWidth, double boxWidth)
{
    const double clamped = std::clamp(t, 0.0, 1.0);
    // A text 200 wide in a bar of 300 starts at 300, stands at 50 halfway and ends at -200.
    return boxWidth - (textWidth + boxWidth) * clamped;
}

std::optional<qint64> telopPassMs(double textWidth, double boxWidth, double speed)
{
    // The negated comparisons also turn away NaN, which a plain test for 0 or less would let
    // through.
    if (!(textWidth > 0) || !(boxWidth > 0) || !(speed > 0))
        return std::nullopt;
    const double ms = (boxWidth + textWidth) / speed * 1000.0;
    return qint64(std::llround(std::clamp(ms, double(kTelopShortestPassMs), double(kTelopLongestPassMs))));
}

}  // namespace room_lobby_screen
