/*
 * Pins down the Go rules engine: cell numbering, refused moves, captures, the ko point and the
 * flood fill that finds a group. Boards are flat lists with 0 for empty, 1 for black and 2 for
 * white, mostly drawn as text rows and turned into lists by boardOf. The engine keeps no game
 * state between calls as the tests use it: play takes a board and a ko point and returns a new
 * board and the next ko point, which the caller must pass on with the following move.
 */
#include "engine/go_rules.h"
#include "support/test_registry.h"

#include <QStringList>
#include <QTest>

namespace {

// Rows of '.', 'X' (black) and 'O' (white); the board is as wide as it is tall.
QList<int> boardOf(const QStringList& rows)
{
    // Rows are appended top to bottom, so the cell at column x of row y lands at y * size + x, the
    // numbering that go_rules::idx uses. Characters other than X and O count as empty.
    QList<int> board;
    for (const QString& row : rows)
        for (const QChar c : row)
            board.append(c == u'X' ? 1 : c == u'O' ? 2 : 0);
    return board;
}

// These texts are compared in full with the message that play returns, so rewording one there
// means changing it here.
const QString offBoard = QStringLiteral("盤外");
const QString occupied = QStringLiteral("すでに石があります");
const QString koText = QStringLiteral("コウ：すぐには取り返せません");
const QString suicide = QStringLiteral("自殺手（着手禁止点）");

}  // namespace

class TestGoRules : public QObject {
    Q_OBJECT
private slots:
    void idxIsRowMajor()
    {
        // Row 2 of a 19-wide board starts at 2 * 19 = 38, and column 3 makes 41. Swapping x and y
        // would give 59.
        QCOMPARE(go_rules::idx(19, 3, 2), 41);
        QCOMPARE(go_rules::idx(9, 0, 0), 0);
        QCOMPARE(go_rules::idx(9, 8, 8), 80);
    }

    void refusals_data()
    {
        QTest::addColumn<QList<int>>("board");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("ko");
        QTest::addColumn<QString>("message");

        const QList<int> empty3(9, 0);
        QTest::newRow("left of the board") << empty3 << 3 << -1 << 0 << 1 << -1 << offBoard;
        QTest::newRow("above the board") << empty3 << 3 << 0 << -1 << 1 << -1 << offBoard;
        // Column 3 of row 0 would be cell 3, which exists in the list, so x has to be checked by
        // itself and not through the cell number.
        QTest::newRow("right of the board") << empty3 << 3 << 3 << 0 << 1 << -1 << offBoard;
        QTest::newRow("below the board") << empty3 << 3 << 0 << 3 << 2 << -1 << offBoard;
        QTest::newRow("list shorter than the size") << QList<int>(8, 0) << 3 << 0 << 0 << 1 << -1 << offBoard;
        QTest::newRow("empty list") << QList<int>() << 19 << 0 << 0 << 1 << -1 << offBoard;
        QTest::newRow("size zero") << empty3 << 0 << 0 << 0 << 1 << -1 << offBoard;
        // The square of -3 is 9, exactly the list's length, so a length check alone would let this
        // size pass.
        QTest::newRow("negative size") << empty3 << -3 << 0 << 0 << 1 << -1 << offBoard;
        // 65536 squared is 2 to the power 32, which does not fit a 32-bit int; a product wrapped
        // to 0 would make the list of nine look long enough.
        QTest::newRow("size whose square overflows") << empty3 << 65536 << 0 << 0 << 1 << -1 << offBoard;
        QTest::newRow("black stone") << boardOf({"X..", "...", "..."}) << 3 << 0 << 0 << 2 << -1 << occupied;
        QTest::newRow("any non-zero value is a stone") << QList<int>{7, 0, 0, 0} << 2 << 0 << 0 << 1 << -1 << occupied;
        // Cell 1 is both occupied and the ko point. The rows with two faults fix the order of the
        // checks: occupied comes before ko, and ko before suicide.
        QTest::newRow("occupied before ko") << boardOf({".O.", "...", "..."}) << 3 << 1 << 0 << 1 << 1 << occupied;
        QTest::newRow("ko point for black") << empty3 << 3 << 1 << 1 << 1 << 4 << koText;
        QTest::newRow("ko point for white") << empty3 << 3 << 1 << 1 << 2 << 4 << koText;
        QTest::newRow("ko before suicide") << boardOf({".O.", "O..", "..."}) << 3 << 0 << 0 << 1 << 0 << koText;
        QTest::newRow("single stone suicide") << boardOf({".O.", "O..", "..."}) << 3 << 0 << 0 << 1 << -1 << suicide;
        // Black at (0, 1) joins the two stones above it, and the chain of three then has no
        // liberty. The white stones around it still have some, so nothing is captured and the move
        // is refused.
        QTest::newRow("filling the last liberty of own chain")
            << boardOf({"XXO.", ".O..", "O...", "...."}) << 4 << 0 << 1 << 1 << -1 << suicide;
        QTest::newRow("white suicide") << boardOf({"..X", "..X", ".X."}) << 3 << 2 << 2 << 2 << -1 << suicide;
    }
    void refusals()
    {
        QFETCH(QList<int>, board);
        QFETCH(int, size);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, colour);
        QFETCH(int, ko);
        QFETCH(QString, message);
        // The copy shows at the end that a refused move leaves the caller's list as it was.
        const QList<int> before = board;
        const go_rules::PlayResult r = go_rules::play(board, size, x, y, colour, ko);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QVERIFY(!r.board.has_value());
        QVERIFY(r.captured.isEmpty());
        QCOMPARE(r.koPoint, -1);
        QCOMPARE(board, before);
    }

    void captures_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QList<int>>("captured");
        QTest::addColumn<int>("ko");
        QTest::addColumn<QStringList>("after");

        // Ko needs three things together: one stone captured, a capturing stone that stands alone,
        // and a single liberty left to it. Here cell 5 is that liberty and becomes the ko point;
        // each of the next three rows breaks a different condition.
        QTest::newRow("single for single with one liberty makes ko")
            << QStringList{".XO.", "XO.O", ".XO.", "...."} << 2 << 1 << 1 << QList<int>{5} << 5
            << QStringList{".XO.", "X.XO", ".XO.", "...."};
        QTest::newRow("capturing stone keeps liberties: no ko")
            << QStringList{"OX..", "....", "....", "...."} << 0 << 1 << 1 << QList<int>{0} << -1
            << QStringList{".X..", "X...", "....", "...."};
        // The new stone's only liberty is the cell just emptied, but it now belongs to a chain of
        // three, so a retake would not repeat the position.
        QTest::newRow("capturing stone joins a chain: no ko")
            << QStringList{".XOXO.", ".O.XO.", "..OO..", "......", "......", "......"} << 2 << 1 << 1
            << QList<int>{2} << -1
            << QStringList{".X.XO.", ".OXXO.", "..OO..", "......", "......", "......"};
        QTest::newRow("two stones at once: no ko, flood order")
            << QStringList{"OOX.", "X...", "....", "...."} << 1 << 1 << 1 << QList<int>{1, 0} << -1
            << QStringList{"..X.", "XX..", "....", "...."};
        // The stone at (1, 1) touches this chain on its right at cell 6 and above at cell 1. The
        // chain is taken from the right side first, and its cells must not be listed again from
        // above.
        QTest::newRow("chain touched twice is removed once")
            << QStringList{"XOOX", "X.OX", ".XX.", "...."} << 1 << 1 << 1 << QList<int>{6, 2, 1} << -1
            << QStringList{"X..X", "XX.X", ".XX.", "...."};
        QTest::newRow("neighbour order left right up down")
            << QStringList{"..X..", ".XOX.", "XO.OX", ".X.X.", "....."} << 2 << 2 << 1 << QList<int>{11, 13, 7} << -1
            << QStringList{"..X..", ".X.X.", "X.X.X", ".X.X.", "....."};
        QTest::newRow("white captures in the corner")
            << QStringList{"X.O", "O..", "..."} << 1 << 0 << 2 << QList<int>{0} << -1
            << QStringList{".OO", "O..", "..."};
        QTest::newRow("plain move captures nothing")
            << QStringList{"...", "...", "..."} << 1 << 1 << 1 << QList<int>{} << -1
            << QStringList{"...", ".X.", "..."};
    }
    void captures()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, colour);
        QFETCH(QList<int>, captured);
        QFETCH(int, ko);
        QFETCH(QStringList, after);
        const QList<int> board = boardOf(rows);
        const go_rules::PlayResult r = go_rules::play(board, int(rows.size()), x, y, colour, -1);
        QVERIFY(r.ok);
        QVERIFY(!r.message.has_value());
        QCOMPARE(r.captured, captured);
        QCOMPARE(r.koPoint, ko);
        QVERIFY(r.board.has_value());
        QCOMPARE(*r.board, boardOf(after));
        QCOMPARE(board, boardOf(rows));
    }

    // A ko is made, its immediate retake refused, and a move elsewhere clears it.
    void koLifecycle()
    {
        const int size = 4;
        QList<int> board = boardOf({".XO.", "XO.O", ".XO.", "...."});
        go_rules::PlayResult r = go_rules::play(board, size, 2, 1, 1, -1);
        QCOMPARE(r.koPoint, go_rules::idx(size, 1, 1));
        board = *r.board;

        // The refused retake has its own result, so r still holds ko point 5 for the next move.
        const go_rules::PlayResult retake = go_rules::play(board, size, 1, 1, 2, r.koPoint);
        QCOMPARE(retake.message, koText);

        r = go_rules::play(board, size, 3, 3, 2, r.koPoint);
        QVERIFY(r.ok);
        QCOMPARE(r.koPoint, -1);
        board = *r.board;
        r = go_rules::play(board, size, 0, 3, 1, r.koPoint);
        QVERIFY(r.ok);
        board = *r.board;

        // After two moves elsewhere the same point is open again. White takes the black stone at
        // cell 6, and that cell becomes the new ko point.
        r = go_rules::play(board, size, 1, 1, 2, r.koPoint);
        QVERIFY(r.ok);
        QCOMPARE(r.captured, QList<int>{go_rules::idx(size, 2, 1)});
        QCOMPARE(r.koPoint, go_rules::idx(size, 2, 1));
    }

    void groupAtFloodsInStackOrder()
    {
        const QList<int> board = boardOf({"XX.", "X..", "..O"});
        const go_rules::GroupInfo g = go_rules::groupAt(board, 3, 0, 0);
        // The order matters to the captured lists too: (0, 1) comes before (1, 0), which fits a
        // stack that gets the right neighbour first and the lower one after it, and takes the last
        // one off first.
        QCOMPARE(g.stones, (QList<Pt>{{0, 0}, {0, 1}, {1, 0}}));
        QCOMPARE(g.liberties, 3);  // (1, 1) touches two stones and counts once

        const go_rules::GroupInfo w = go_rules::groupAt(board, 3, 2, 2);
        QCOMPARE(w.stones, (QList<Pt>{{2, 2}}));
        QCOMPARE(w.liberties, 2);
    }

    void groupAtOutsideIsEmpty_data()
    {
        QTest::addColumn<QList<int>>("board");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        const QList<int> full(9, 1);
        // Here (-1, 1) would compute to cell 2, which holds a stone, so an unchecked x would
        // return a real group from the row above.
        QTest::newRow("left of the board") << full << 3 << -1 << 1;
        QTest::newRow("below the board") << full << 3 << 1 << 3;
        QTest::newRow("list too short") << QList<int>(8, 1) << 3 << 0 << 0;
        QTest::newRow("size zero") << full << 0 << 0 << 0;
        QTest::newRow("negative size") << full << -2 << 0 << 0;
    }
    void groupAtOutsideIsEmpty()
    {
        QFETCH(QList<int>, board);
        QFETCH(int, size);
        QFETCH(int, x);
        QFETCH(int, y);
        const go_rules::GroupInfo g = go_rules::groupAt(board, size, x, y);
        QVERIFY(g.stones.isEmpty());
        QCOMPARE(g.liberties, 0);
    }
};

KORVANE_TEST(TestGoRules)
#include "test_go_rules.moc"
