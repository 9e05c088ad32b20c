#pragma once

#include <QtGlobal>

// Length bounds of the texts that every line to the service carries and the screens show:
// what the server sends beyond them is cut (by code points, code_points::cut).
namespace text_bounds {

// A member's name: the service's names are short, and a row or a line shows only so much.
inline constexpr qsizetype kNameChars = 100;
// One chat line, as kept and shown.
inline constexpr qsizetype kChatLineChars = 1'000;

}  // namespace text_bounds
