#pragma once

#include "util/json/json.h"

#include <QList>

#include <utility>

// How the local service's AI reads a game: black's lead at every position, on a grid of
// tenths of a point, and black's win rate from it, in thousandths. Each move keeps or
// spoils its own side's lead by its loss, which the position decides: the AI's first
// choice at a position keeps the lead, so a move's loss is what that choice is worth more
// to the side that moved. Deterministic, so tests can foresee it.
namespace ai_canned_read {

// One position of the game: the board and the point the ko takes away.
struct Position {
    QList<int> board;
    int ko = -1;
};

struct Move {
    int colour = 1;           // 1 black, 2 white
    std::pair<int, int> at;   // (-1, -1) for a pass
};

struct Read {
    int size = 19;
    QList<Position> positions;  // positions 0 … n (moves played)
    QList<Move> moves;          // moves 1 … n at indices 0 … n − 1
    QList<int> lead;            // black's lead at positions 0 … n, in tenths of a point
    QList<int> loss;            // each move's loss to the side that moved, in tenths (≥ 0)

    int n() const { return int(moves.size()); }
    // The colour that moves at position t (past the end, the one after the last move).
    int colourAt(int t) const;
};

// `game` is {"size", "ab", "aw", "moves": [[colour, x, y], …]}; an illegal move leaves
// the board as it was.
Read read(const Json& game);

// Black's win rate, in thousandths, at black's lead in tenths; rises with the lead.
int rateOf(int leadTenths);

// A number from a board and a few more, spread over 32 bits.
quint32 hashOf(const QList<int>& board, std::initializer_list<int> more);

// Legal points for `colour`, found from a starting point onwards.
QList<std::pair<int, int>> legal(const Position& p, int size, int colour, int from, int count);

// A line from (x, y): the move, then moves of both sides in turn, each legal.
Json line(Position p, int size, int colour, int x, int y);

// The position after a move (unchanged for a pass or a move the rules refuse).
Position after(const Position& p, int size, int colour, std::pair<int, int> at);

}  // namespace ai_canned_read
