#pragma once

#include <QtGlobal>

#include <optional>

// The motion of the lobby's scrolling notice: the text enters at the right edge of the
// bar and leaves at its left edge, then starts again.
namespace room_lobby_screen {

// The text's left edge for the value t of one pass (held within 0..1): the bar's width
// at 0, minus the text's width at 1.
double telopOffset(double t, double textWidth, double boxWidth);

// The length of one pass at `speed` pixels per second: the distance (bar and text
// widths) over the speed, held within 4 and 120 seconds, in whole milliseconds. None
// while either width is 0 or less: nothing moves.
std::optional<qint64> telopPassMs(double textWidth, double boxWidth, double speed);

inline constexpr qint64 kTelopShortestPassMs = 4'000;
inline constexpr qint64 kTelopLongestPassMs = 120'000;

}  // namespace room_lobby_screen
