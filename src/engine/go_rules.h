#pragma once

#include "engine/board_point.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of Go on a flat board (index x + size × y; 0 empty, 1 black, 2 white):
// captures, the simple ko and the ban on suicide. Stateless: every call takes a position
// and answers a new one; the caller keeps the ko point between moves.
namespace go_rules {

struct PlayResult {
    bool ok = false;
    std::optional<QString> message;    // one of the four refusal texts; null when played
    std::optional<QList<int>> board;   // the new position; null on a refusal
    QList<int> captured;               // flat indices in the order of removal
    int koPoint = -1;                  // the point refused to the next move, or -1
};

struct GroupInfo {
    QList<Pt> stones;   // in flood-fill order, the starting point first
    int liberties = 0;  // distinct empty points next to the chain
};

int idx(int size, int x, int y);

// The chain holding (x, y); an empty group when the point is off the board or the list
// is too short for the size.
GroupInfo groupAt(const QList<int>& board, int size, int x, int y);

// Plays `colour` at (x, y). The board given is never changed. A list shorter than
// size × size is refused like a point off the board.
PlayResult play(const QList<int>& board, int size, int x, int y, int colour, int koPoint);

}  // namespace go_rules
