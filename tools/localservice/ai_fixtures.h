#pragma once

#include "util/json/json.h"

#include <QString>

class AiBook;

// Games and answers of the AI book that show the board's harder cases: a 9-line game
// whose analysed position has a pass among its candidates, a candidate whose line
// captures a stone and fills its point again, a long line with a pass (numbers past 10),
// the move played among the candidates; and a game of black setup stones with no moves.
namespace ai_fixtures {

// Four moves: B (4,4), W (6,6), B (1,0), W (2,2); the game reference's move maps.
Json captureGameMaps();
// The type "A" answer for it: position 3 analysed (white to play, W (2,2) played there):
//   1. (0,0), line W (0,0), B (0,1) capturing it, W (5,5), B (0,0) on the emptied point;
//   2. a pass;
//   3. (2,2), the move played;
//   4. (6,2), a line of 12 moves with a pass as its 6th.
// "bad" names move 4, so the answer opens at position 3.
Json captureAnswer();
// The capture game's book: 9 lines and its answer saved as a done job (its id).
qint64 captureGame(AiBook& book, const QString& gid, const QString& kind);
// Black setup stones at (2,2) and (6,6) on 9 lines, and two beyond the edge that the
// board leaves out; no moves.
void blackSetupNoMoves(AiBook& book, const QString& gid, const QString& kind);

}  // namespace ai_fixtures
