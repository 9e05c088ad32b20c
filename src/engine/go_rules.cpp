/*
 * Judges a single move on a flat board and finds the chain around a point. A move goes through
 * cheap refusals first, then is tried on a copy: the stone is placed, opposing neighbour chains
 * without liberties are lifted, and only then is the mover's own chain counted. Both public calls
 * check the list and the point before flooding, because the flood fill itself checks neither.
 */
#include "engine/go_rules.h"

#include <climits>
#include <vector>

namespace go_rules {

namespace {

// Only the first `count` entries are filled: 2 in a corner, 3 on an edge, 4 inside, on boards of
// two lines or more.
struct Neighbors {
    Pt points[4];
    int count = 0;
};

// Left, right, up, down: captures and flood fills follow this order.
Neighbors _neighbors(int size, int x, int y)
{
    Neighbors n;
    if (x > 0)
        n.points[n.count++] = {x - 1, y};
    if (x < size - 1)
        n.points[n.count++] = {x + 1, y};
    if (y > 0)
        n.points[n.count++] = {x, y - 1};
    if (y < size - 1)
        n.points[n.count++] = {x, y + 1};
    return n;
}

// Every flat index must lie inside the list and fit an int (ko points and captures are
// ints), so a short list or an absurd size never leads to a read outside the board.
bool holdsBoard(const QList<int>& board, int size)
{
    if (size <= 0)
        return false;
    // Widened before multiplying: size 50000 gives 2500000000, which would overflow an int.
    const qint64 points = qint64(size) * size;
    return points <= board.size() && points <= INT_MAX;
}

bool onBoard(int size, int x, int y)
{
    return x >= 0 && y >= 0 && x < size && y < size;
}

// The flood fill proper, on a board and point already known to be valid.
GroupInfo chainAt(const QList<int>& board, int size, int x, int y)
{
    enum : char { seen = 1, liberty = 2 };
    std::vector<char> marks(size_t(size) * size, 0);
    GroupInfo group;
    const int colour = board[idx(size, x, y)];
    QList<Pt> stack{{x, y}};
    // Points are marked when stacked, not when taken off, so a stone reached from two sides is
    // listed once.
    marks[idx(size, x, y)] |= seen;
    while (!stack.isEmpty()) {
        const Pt p = stack.takeLast();
        group.stones.append(p);
        const Neighbors n = _neighbors(size, p.x, p.y);
        for (int k = 0; k < n.count; ++k) {
            const Pt q = n.points[k];
            const int i = idx(size, q.x, q.y);
            const int value = board[i];
            // The flag makes an empty point touching several stones of the chain count as one
            // liberty.
            if (value == 0 && !(marks[i] & liberty)) {
                marks[i] |= liberty;
                ++group.liberties;
            }
            if (value == colour && !(marks[i] & seen)) {
                marks[i] |= seen;
                stack.append(q);
            }
        }
    }
    return group;
}

PlayResult refused(const char* text)
{
    PlayResult r;
    r.message = QString::fromUtf8(text);
    return r;
}

}  // namespace

int idx(int size, int x, int y)
{
    return x + size * y;
}

GroupInfo groupAt(const QList<int>& board, int size, int x, int y)
{
    if (!holdsBoard(board, size) || !onBoard(size, x, y))
        return {};
    return chainAt(board, size, x, y);
}

PlayResult play(const QList<int>& board, int size, int x, int y, int colour, int koPoint)
{
    if (!holdsBoard(board, size) || !onBoard(size, x, y))
        return refused("盤外");
    const int i = idx(size, x, y);
    if (board[i] != 0)
        return refused("すでに石があります");
    if (i == koPoint)
        return refused("コウ：すぐには取り返せません");

    const int points = size * size;
    // Entries past size × size are dropped from the new position.
    QList<int> next(board.cbegin(), board.cbegin() + points);
    next[i] = colour;
    const int opponent = colour == 1 ? 2 : 1;
    QList<int> captured;
    const Neighbors n = _neighbors(size, x, y);
    for (int k = 0; k < n.count; ++k) {
        const Pt q = n.points[k];
        // A chain touching the new stone twice is captured once, since its points are already 0 at
        // the second look.
        if (next[idx(size, q.x, q.y)] != opponent)
            continue;
        const GroupInfo chain = chainAt(next, size, q.x, q.y);
        if (chain.liberties != 0)
            continue;
        for (const Pt& s : chain.stones) {
            const int j = idx(size, s.x, s.y);
            next[j] = 0;
            captured.append(j);
        }
    }

    // Counted after the removals, so a stone filling the last liberty of an opposing chain gains
    // room and is legal.
    const GroupInfo own = chainAt(next, size, x, y);
    if (own.liberties == 0 && captured.isEmpty())
        return refused("自殺手（着手禁止点）");

    PlayResult r;
    r.ok = true;
    // A lone stone that took one stone and has one liberty can only have it where that stone
    // stood: a capture at (3, 2) on 19 lines gives 41. This must be read before `captured` is
    // moved from.
    r.koPoint = captured.size() == 1 && own.stones.size() == 1 && own.liberties == 1
        ? captured.first()
        : -1;
    r.board = std::move(next);
    r.captured = std::move(captured);
    return r;
}

}  // namespace go_rules
