#pragma once

#include <QtGlobal>

// What the lesson service's answers can mean, in one place: lists beyond these counts
// are cut there, texts beyond this length are cut, and no choice list built from a
// number of the service runs past a day.
namespace lesson_bounds {

// Rows of one list: a month of every teacher's slots (a hundred teachers, a few slots a
// day), a member's or a teacher's reservations, the fee table.
inline constexpr qsizetype kMaxRows = 10'000;

// Values of one answer read into a JSON tree, lists and objects included: a list of
// kMaxRows rows, each of the two dozen keys a reservation row holds at most, with room for
// the rest of the answer. An answer beyond it is unreadable (the member reads the
// failure text), whatever its bytes.
inline constexpr qsizetype kReplyValues = kMaxRows * 25 + 10'000;

// Phrases of one "message_red": a notice marks a few of its words.
inline constexpr qsizetype kMaxPhrases = 100;

// One text of the service (a notice, a name, a time), in code points.
inline constexpr qsizetype kMaxTextChars = 4'000;

// The longest lesson a minute choice offers: a day, so a list of tens of minutes holds
// at most 144 choices whatever number the service sends.
inline constexpr qint64 kMaxMinutes = 24 * 60;

}  // namespace lesson_bounds
