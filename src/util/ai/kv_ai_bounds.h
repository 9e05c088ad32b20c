#pragma once

#include <QtGlobal>

#include <algorithm>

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

// Values read into a JSON tree, lists and objects included (keys are not counted). Every
// value costs the client memory and time to read, to keep and to let go, so a reply is
// refused before anything is built when it holds more than its request's answer can mean,
// whatever its bytes.
//
// A job's answer is sized by the game it was ordered for. The service reads at most every
// position with twenty candidates, each with a twenty-move line:
inline constexpr qsizetype kDenseCands = 20;
inline constexpr qsizetype kDenseLine = 20;
// a candidate is its object, "x", "y", "wr", "lead", "visits", "d_wr", "d_lead" and its
// line of [x, y] points;
inline constexpr qsizetype kCandValues = 1 + 7 + 1 + kDenseLine * 3;
// a position is its object, "t", "c", "bad", "actual" with "wr" and "lead", and the list
// of its candidates;
inline constexpr qsizetype kPosValues = 1 + 3 + 3 + 1 + kDenseCands * kCandValues;
// each move besides has its two graph points, its two losses, its place among the worst
// and good moves and a good move's margin (an object of two);
inline constexpr qsizetype kMoveValues = 4 + 2 + 3;
// and the rest of a reply is the job's brief, the answer's header and averages, and the
// answers of a job of questions, each as dense as a position (twenty of them).
inline constexpr qsizetype kQuestions = 20;
inline constexpr qsizetype kAnswerRest = 500 + kQuestions * (kPosValues + kDenseLine * 3 + 20);

// The most values a job's answer for a game of `moves` moves can hold: a game the client
// takes (up to kPoints moves) read at every position and after its last move. A 300-move
// game comes to some 450 000, a 1,000-move game to some 1 430 000.
constexpr qsizetype jobReplyValues(qsizetype moves)
{
    return (std::clamp<qsizetype>(moves, 0, kPoints) + 1) * (kPosValues + kMoveValues) + kAnswerRest;
}

// Any other reply: a game's home holds the game's moves and setup stones and the saved
// jobs, some 20 000 values at their bounds; the state and an order's answer a few.
inline constexpr qsizetype kReplyValues = 150'000;

}  // namespace kv_ai_bounds
