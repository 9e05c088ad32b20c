/*
 * Works out where a newly drawn line joins the tree, and from which move a changed line starts.
 * Both functions count moves from the start of the game and only compute: the tree is read, and
 * the caller gets the place and the moves back.
 */
#include "net/study/review_sakuzu.h"

#include "net/study/ref_tree.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace review_screen {

KtSakuzuAttach ktSakuzuAttach(const RefTree& tree, std::optional<qint64> from, qint64 at, const QString& parent,
                              const QList<Json>& trial, const QList<Json>& seq, qint64 seqLength,
                              const QList<Json>& moves)
{
    qint64 n = std::max<qint64>(0, seqLength);
    at = std::clamp<qint64>(at, 0, n);
    QList<Json> out = moves;
    // With 12 moves, 4 of them trial, n is 8. An at of 10 lies inside the trial, so the moves at
    // indexes 8 and 9 go before the new ones and at falls back to 8.
    n -= trial.size();
    if (n < at) {
        const qint64 begin = std::clamp<qint64>(n, 0, seq.size());
        const qint64 end = std::clamp<qint64>(at, begin, seq.size());
        out = seq.mid(begin, end - begin) + out;
        at = n;
    }
    std::optional<qint64> p = from;
    QString q = parent;
    // Each step climbs one line; a tree has no more lines than nodes.
    for (qsizetype steps = tree.nodes().size(); q != u"R" && steps >= 0; --steps) {
        const RefNode* node = tree.node(q);
        if (!node)
            break;
        const qint64 own = node->moves.size();
        // n becomes the number of moves before this line's own. With n and at both 8 and 3 of its
        // 5 moves in use, n is 5 and the new line branches after 3. An at of 4 would climb to the
        // parent.
        n -= std::clamp<qint64>(p.value_or(own), 0, own);
        if (at >= n)
            return {at - n < own ? std::optional<qint64>(at - n) : std::nullopt, out, q};
        p = node->fromMove ? std::optional<qint64>(*node->fromMove) : std::nullopt;
        q = node->parent() ? node->parent()->id() : u"R"_s;
    }
    return {at, out, u"R"_s};
}

KtChangeStart _startChangeSakuzu(int first, const QList<Json>& seq, int tail, bool jissen, bool trialActive,
                                 std::optional<qint64> trialFrom, qint64 mainMoves, qint64 cursor)
{
    const qint64 length = seq.size();
    // With 20 moves, first 3 and tail 5, b is 17; with jissen it is 2. If b is 17 and c is 12, the
    // start is 12 and the five moves at indexes 12 to 16 become the trial.
    const qint64 b = std::clamp<qint64>(jissen ? qint64(first) - 1 : length + first - tail - 1, 0, length);
    const qint64 c = trialActive ? trialFrom.value_or(mainMoves) : cursor;
    KtChangeStart start{std::min(c, b), {}};
    if (c < b) {
        const qint64 begin = std::clamp<qint64>(c, 0, length);
        start.trial = seq.mid(begin, b - begin);
    }
    return start;
}

}  // namespace review_screen
