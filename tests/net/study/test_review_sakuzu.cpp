/*
 * Checks where a drawing from the diagram page is hung in the study tree, and where a changed line
 * starts from there. Both tests work with absolute move counts along the shown sequence, and the
 * functions have to turn them into a parent line and an offset within it. The helpers give every
 * move a telling x: its index for shown moves, 100 and up for drawn ones. Comparing the x values
 * therefore proves which moves were kept and in which order.
 */
#include "net/study/ref_tree.h"
#include "net/study/review_sakuzu.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A shown sequence of n moves: move i stands on (i, 0), so a move tells where it came from.
QList<Json> sakuzuSeq(int n)
{
    QList<Json> seq;
    for (int i = 0; i < n; ++i)
        seq.append(Json::array({i % 2 ? "W" : "B", i, 0}));
    return seq;
}

// Drawn moves stand on (100 + k, 1).
QList<Json> sakuzuDrawn(int n)
{
    QList<Json> moves;
    for (int k = 0; k < n; ++k)
        moves.append(Json::array({"W", 100 + k, 1}));
    return moves;
}

QList<int> sakuzuXs(const QList<Json>& moves)
{
    QList<int> xs;
    for (const Json& m : moves)
        xs.append(m[1].get<int>());
    return xs;
}

// R ─ v1 (2 moves after 10), v2 (3 after 20), v3 (5 after 30) ─ v4 (3 after v3's 2nd).
void sakuzuTree(RefTree& tree)
{
    // Only the number of moves matters here, so they are all alike. The parentheses make n copies;
    // braces would build a list of two elements instead.
    const auto own = [](int n) { return QList<Json>(n, Json::array({"B", 0, 5})); };
    tree.addVariation(u"R"_s, own(2), 10);
    tree.addVariation(u"R"_s, own(3), 20);
    // v3 covers moves 31 to 35 of the sequence. v4 leaves it after 30 + 2 = 32 and, with three
    // moves, also ends at 35, hence the sequence length of 35 in the rows for both.
    tree.addVariation(u"R"_s, own(5), 30);
    tree.addVariation(u"v3"_s, own(3), 2);
}

// The tables hold plain ints, so a negative number stands for no value.
std::optional<qint64> sakuzuOpt(int v)
{
    return v < 0 ? std::nullopt : std::optional<qint64>(v);
}

}  // namespace

class TestReviewSakuzu : public QObject {
    Q_OBJECT
private slots:
    // Where a drawing of the diagram page hangs in the study's tree (-1: none).
    void attach_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("trial");
        QTest::addColumn<int>("seqLength");
        QTest::addColumn<QString>("wantParent");
        QTest::addColumn<int>("wantFrom");
        QTest::addColumn<QList<int>>("wantXs");
        const QList<int> drawn3{100, 101, 102};
        const QList<int> drawn2{100, 101};
        QTest::newRow("real game at move 50, three moves after it") << "R" << 50 << 50 << 0 << 50 << "R" << 50 << drawn3;
        // v3 starts after 30, so a drawing at 32 hangs after its move 32 - 30 = 2.
        QTest::newRow("v3 after its 2nd move (変化 on 3)") << "v3" << -1 << 32 << 0 << 35 << "v3" << 2 << drawn2;
        // At the very end of a line no offset is given, which sets continuing the line apart from
        // branching off inside it.
        QTest::newRow("after v3's end continues it") << "v3" << -1 << 35 << 0 << 35 << "v3" << -1 << drawn2;
        QTest::newRow("4 trial moves from 20, drawn after them")
            << "R" << 20 << 24 << 4 << 24 << "R" << 20 << QList<int>{20, 21, 22, 23, 100, 101};
        // The trial covers indexes 20 to 23. A drawing at 22 keeps 20 and 21, drops the other two
        // and still hangs on R at 20, where the trial began.
        QTest::newRow("trial from 20, drawing inside it keeps the moves before")
            << "R" << 20 << 22 << 4 << 24 << "R" << 20 << QList<int>{20, 21, 100, 101};
        // 31 lies before v4's branch at 32, so the search climbs to v3, where it is move 31 - 30 =
        // 1. In the next row 25 lies before v3 as well, and the climb ends on R.
        QTest::newRow("v4 shown, drawing inside v3 before v4 branches") << "v4" << -1 << 31 << 0 << 35 << "v3" << 1 << drawn2;
        QTest::newRow("v4 shown, drawing on the real game") << "v4" << -1 << 25 << 0 << 35 << "R" << 25 << drawn2;
        QTest::newRow("a start beyond the sequence is its end") << "v3" << -1 << 99 << 0 << 35 << "v3" << -1 << drawn2;
        QTest::newRow("unknown line ends at the root") << "v9" << -1 << 12 << 0 << 20 << "R" << 12 << drawn2;
    }
    void attach()
    {
        QFETCH(QString, parent);
        QFETCH(int, from);
        QFETCH(int, at);
        QFETCH(int, trial);
        QFETCH(int, seqLength);
        QFETCH(QString, wantParent);
        QFETCH(int, wantFrom);
        QFETCH(QList<int>, wantXs);
        RefTree tree;
        sakuzuTree(tree);
        const QList<Json> seq = sakuzuSeq(seqLength);
        // The number of drawn moves is read off the expected result, where 100 and up marks them.
        // This holds as long as the shown sequences stay at 100 moves or fewer.
        const QList<Json> drawn = sakuzuDrawn(int(std::count_if(wantXs.cbegin(), wantXs.cend(), [](int x) { return x >= 100; })));
        // mid hands over the last trial moves of the sequence: with 24 and 4 it starts at index
        // 20. With no trial it starts at the end and gives an empty list.
        const review_screen::KtSakuzuAttach got = review_screen::ktSakuzuAttach(
            tree, sakuzuOpt(from), at, parent, seq.mid(seqLength - trial), seq, seqLength, drawn);
        QCOMPARE(got.parent, wantParent);
        QCOMPARE(got.from, sakuzuOpt(wantFrom));
        QCOMPARE(sakuzuXs(got.moves), wantXs);
    }

    // 変化 on the diagram page: where the new line starts and which moves it keeps.
    void change_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("seqLength");
        QTest::addColumn<int>("tail");
        QTest::addColumn<bool>("jissen");
        QTest::addColumn<int>("trialFrom");  // -2: no trial line, -1: one without a start
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("wantFrom");
        QTest::addColumn<QList<int>>("wantXs");
        QTest::newRow("real game, move 12 selected") << 12 << 40 << 0 << true << -2 << 40 << 11 << QList<int>{};
        // The numbered tail begins after 35 - 5 = 30 moves, so number 3 is move 33 and the new
        // line starts after 32.
        QTest::newRow("numbered tail of 5, number 3") << 3 << 35 << 5 << false << -2 << 35 << 32 << QList<int>{};
        // Number 8 is move 30 + 8 = 38. The line keeps its start at 35 and the two moves before
        // the chosen one, indexes 35 and 36.
        QTest::newRow("drawn line from 35, its 3rd move")
            << 8 << 38 << 8 << false << 35 << 35 << 35 << QList<int>{35, 36};
        QTest::newRow("drawn line without a start counts the main line")
            << 7 << 38 << 8 << false << -1 << 35 << 35 << QList<int>{35};
        // Number 1 is move 31, before the trial begins at 35. No trial move is kept and the start
        // moves back to 30.
        QTest::newRow("selection before the line's start") << 1 << 38 << 8 << false << 35 << 35 << 30 << QList<int>{};
        // Number 60 is beyond the 40 moves, so the start is held at the end of the sequence.
        QTest::newRow("number beyond the sequence") << 60 << 40 << 0 << true << -2 << 40 << 40 << QList<int>{};
    }
    void change()
    {
        QFETCH(int, first);
        QFETCH(int, seqLength);
        QFETCH(int, tail);
        QFETCH(bool, jissen);
        QFETCH(int, trialFrom);
        QFETCH(int, cursor);
        QFETCH(int, wantFrom);
        QFETCH(QList<int>, wantXs);
        // One column feeds two arguments: -2 means no trial, -1 a trial whose start is nullopt,
        // and 0 or more a trial with that start.
        const review_screen::KtChangeStart got = review_screen::_startChangeSakuzu(
            first, sakuzuSeq(seqLength), tail, jissen, trialFrom > -2, trialFrom < 0 ? std::nullopt : std::optional<qint64>(trialFrom),
            35, cursor);
        QCOMPARE(got.from, qint64(wantFrom));
        QCOMPARE(sakuzuXs(got.trial), wantXs);
    }
};

KORVANE_TEST(TestReviewSakuzu)
#include "test_review_sakuzu.moc"
