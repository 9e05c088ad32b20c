#pragma once

#include <QtGlobal>

// How much of an AI answer the client holds. Each bound lies well above real play; a list
// beyond its bound is cut there before anything is kept, and a text beyond its bound is cut.
namespace kv_ai_bounds {

// Moves of a game, analysed positions, graph points, per-move losses, setup stones.
inline constexpr qsizetype kPoints = 1000;
// Candidate moves of one position, replies to one question.
inline constexpr qsizetype kCands = 50;
// Moves of one line (a candidate's continuation, a question's way there).
inline constexpr qsizetype kLine = 100;
// Jobs of one game, good moves with margins, question answers of one job.
inline constexpr qsizetype kJobs = 500;
// AI modes and stages on offer.
inline constexpr qsizetype kChoices = 32;
// One text of the service (a notice, an error, a name).
inline constexpr qsizetype kText = 4000;

// Values of one reply read into a JSON tree, lists and objects included. A job's answer
// holds the most: a 300-move game read at every position, twenty candidates each with a
// twenty-move line, comes to some 420 000. A reply beyond it is no answer (the member
// reads that the service cannot be reached), whatever its bytes: every value costs the
// client memory and time to read, to keep and to let go.
inline constexpr qsizetype kReplyValues = 450'000;

}  // namespace kv_ai_bounds
