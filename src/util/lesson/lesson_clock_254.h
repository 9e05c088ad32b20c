#pragma once

#include <QString>

#include <optional>

// The clock rule of teaching games.
namespace lesson_clock_254 {

// The pupil of a lesson game in play may buy ten minutes more ("＋10分"): the status is
// "playing", the game names the teacher's side ("black" or "white"), the member plays
// (colour 1 or 2) and is not on the teacher's side.
bool lessonExtendVisible(const std::optional<QString>& teacherColour, int myColour, const QString& status);

}  // namespace lesson_clock_254
