/*
 * Checks how a rank difference d and a board size turn into handicap stones and komi, and how a
 * komi is printed. stonesForRef and komiInHandicapRef give the two halves of one table row; the
 * komiForStonesRef rows agree with that table and lower its komi when fewer stones are laid than
 * it asks for. Everything depends on the arguments alone, so the order of calls does not matter.
 */
#include "engine/korvane_handicap.h"
#include "support/test_registry.h"

#include <QTest>

#include <climits>

class TestKorvaneHandicap : public QObject {
    Q_OBJECT
private slots:
    // The telling rows of the reference table; row 0 is the even game without stones.
    void tableRows_data()
    {
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("stones19");
        QTest::addColumn<double>("komi19");
        QTest::addColumn<int>("stonesSmall");
        QTest::addColumn<double>("komiSmall");
        // On 19 lines the rows fit one stone per four ranks and 3 points a rank: d = 35 gives 35 /
        // 4 + 1 = 9 stones and 6 - 3 * 3 = -3. The small boards fit eight ranks and 1.5 points: 35
        // / 8 + 1 = 5 stones and 6 - 1.5 * 3 = 1.5. d = 0 stands apart, with no stone.
        QTest::newRow("0") << 0 << 0 << 6.0 << 0 << 6.0;
        QTest::newRow("1") << 1 << 1 << 3.0 << 1 << 4.5;
        QTest::newRow("3") << 3 << 1 << -3.0 << 1 << 1.5;
        QTest::newRow("4") << 4 << 2 << 6.0 << 1 << 0.0;
        QTest::newRow("7") << 7 << 2 << -3.0 << 1 << -4.5;
        QTest::newRow("8") << 8 << 3 << 6.0 << 2 << 6.0;
        QTest::newRow("35") << 35 << 9 << -3.0 << 5 << 1.5;
    }
    void tableRows()
    {
        QFETCH(int, d);
        QFETCH(int, stones19);
        QFETCH(double, komi19);
        QFETCH(int, stonesSmall);
        QFETCH(double, komiSmall);
        QCOMPARE(korvane_handicap::stonesForRef(d, 19), stones19);
        QCOMPARE(korvane_handicap::komiInHandicapRef(d, 19), komi19);
        for (const int size : {13, 9}) {
            QCOMPARE(korvane_handicap::stonesForRef(d, size), stonesSmall);
            QCOMPARE(korvane_handicap::komiInHandicapRef(d, size), komiSmall);
        }
    }

    void stonesForRef_data()
    {
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("stones");
        QTest::newRow("even game") << 0 << 19 << 0;
        QTest::newRow("one rank") << 1 << 19 << 1;
        QTest::newRow("four ranks") << 4 << 19 << 2;
        QTest::newRow("35 ranks") << 35 << 19 << 9;
        QTest::newRow("40 held at 35") << 40 << 19 << 9;
        QTest::newRow("INT_MAX held at 35") << INT_MAX << 19 << 9;
        QTest::newRow("negative held at 0") << -3 << 19 << 0;
        QTest::newRow("13 lines") << 8 << 13 << 2;
        QTest::newRow("9 lines") << 8 << 9 << 2;
        // d = 8 tells the two columns apart: 3 stones on 19 lines, 2 on the small boards.
        QTest::newRow("7 lines count as 19") << 8 << 7 << 3;
    }
    void stonesForRef()
    {
        QFETCH(int, d);
        QFETCH(int, size);
        QFETCH(int, stones);
        QCOMPARE(korvane_handicap::stonesForRef(d, size), stones);
    }

    void komiForStonesRef_data()
    {
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("stones");
        QTest::addColumn<double>("komi");
        QTest::newRow("stones reach the table") << 10 << 19 << 3 << 0.0;
        QTest::newRow("stones beyond the table") << 10 << 19 << 9 << 0.0;
        // A missing stone takes 12 points off the table's komi: d = 10 asks for 3 stones at komi
        // 0, so 2 stones give -12 and 1 stone gives -24.
        QTest::newRow("one stone short") << 10 << 19 << 2 << -12.0;
        QTest::newRow("black first, no stones") << 10 << 19 << 1 << -24.0;
        QTest::newRow("zero stones") << 10 << 19 << 0 << -24.0;
        // Counts below one are treated as one, and this has to happen before the subtraction: 3 -
        // INT_MIN does not fit an int.
        QTest::newRow("INT_MIN stones") << 10 << 19 << INT_MIN << -24.0;
        QTest::newRow("even game, no stones") << 0 << 19 << 0 << 6.0;
        QTest::newRow("even game, stones") << 0 << 19 << 4 << 6.0;
        QTest::newRow("13 lines short of the table's one") << 3 << 13 << 0 << 1.5;
        QTest::newRow("9 lines one stone short") << 20 << 9 << 2 << -12.0;
    }
    void komiForStonesRef()
    {
        QFETCH(int, d);
        QFETCH(int, size);
        QFETCH(int, stones);
        QFETCH(double, komi);
        QCOMPARE(korvane_handicap::komiForStonesRef(d, size, stones), komi);
    }

    void komiDisplay_data()
    {
        QTest::addColumn<double>("komi");
        QTest::addColumn<QString>("text");
        // The plain literals suit the QString column, since Qt Test converts a const char* when
        // the row is filled.
        QTest::newRow("6.5") << 6.5 << "6.5";
        QTest::newRow("6") << 6.0 << "6.0";
        QTest::newRow("-4.5") << -4.5 << "-4.5";
        QTest::newRow("0.25") << 0.25 << "0.25";
        QTest::newRow("1.75") << 1.75 << "1.75";
        QTest::newRow("-0.25") << -0.25 << "-0.25";
        QTest::newRow("-24") << -24.0 << "-24.0";
        QTest::newRow("zero has no sign") << 0.0 << "0.0";
        // -0.0 compares equal to 0.0 but usually prints with a minus sign, so a check for komi < 0
        // alone would not catch it.
        QTest::newRow("negative zero is zero") << -0.0 << "0.0";
    }
    void komiDisplay()
    {
        QFETCH(double, komi);
        QFETCH(QString, text);
        QCOMPARE(korvane_handicap::komiDisplay(komi), text);
    }
};

KORVANE_TEST(TestKorvaneHandicap)
#include "test_korvane_handicap.moc"
