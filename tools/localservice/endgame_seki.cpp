/*
 * Finds the stones in seki in two passes. The first flood-fills the empty regions and keeps the
 * points of those that touch both colours; the second walks each group once and drops it if a
 * neighbouring empty point is not among them. The board is only read.
 */
#include "localservice/endgame_seki.h"

#include "engine/go_rules.h"

#include <QSet>

#include <algorithm>

namespace {

// The empty points whose region is bordered by both colours.
QSet<int> figureDame(const QList<int>& board, int n)
{
    QSet<int> dame;
    QList<bool> seen(board.size(), false);
    for (int start = 0; start < board.size(); ++start) {
        if (board[start] != 0 || seen[start])
            continue;
        QList<int> region{start};
        seen[start] = true;
        int borders = 0;
        // The region is also the queue: it grows while it is walked, so the loop goes by index and
        // reads the size anew each time.
        for (qsizetype k = 0; k < region.size(); ++k) {
            const int p = region[k];
            const int around[4][2] = {{p % n - 1, p / n}, {p % n + 1, p / n}, {p % n, p / n - 1}, {p % n, p / n + 1}};
            for (const auto& a : around) {
                if (a[0] < 0 || a[1] < 0 || a[0] >= n || a[1] >= n)
                    continue;
                const int q = a[0] + n * a[1];
                // Colours are 1 and 2, so their union is 3 once both have been met.
                if (board[q] != 0)
                    borders |= board[q];
                else if (!seen[q]) {
                    seen[q] = true;
                    region.append(q);
                }
            }
        }
        if (borders == 3)
            for (int p : region)
                dame.insert(p);
    }
    return dame;
}

}  // namespace

namespace endgame_seki {

QList<int> seki(const QList<int>& board, int size)
{
    QList<int> stones;
    // A board whose length does not fit the size gives an empty list instead of indexing past its
    // end.
    if (size < 2 || board.size() != size * size)
        return stones;
    const QSet<int> dame = figureDame(board, size);
    QSet<int> done;
    for (int i = 0; i < board.size(); ++i) {
        if (board[i] == 0 || done.contains(i))
            continue;
        const go_rules::GroupInfo group = go_rules::groupAt(board, size, i % size, i / size);
        bool inSeki = group.liberties > 0;
        for (const Pt& p : group.stones) {
            done.insert(p.x + size * p.y);
            const int around[4][2] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
            for (const auto& a : around) {
                if (a[0] < 0 || a[1] < 0 || a[0] >= size || a[1] >= size)
                    continue;
                const int q = a[0] + size * a[1];
                // An empty point next to the group and outside the dame lies in a region that only
                // the group's colour borders, so one such point is enough to rule the group out.
                if (board[q] == 0 && !dame.contains(q))
                    inSeki = false;
            }
        }
        if (inSeki)
            for (const Pt& p : group.stones)
                stones.append(p.x + size * p.y);
    }
    // Stones were added group by group; sorting restores board order.
    std::sort(stones.begin(), stones.end());
    return stones;
}

}  // namespace endgame_seki
