/*
 * Tests the rules behind the board tab, where picking one value moves the values that depend on
 * it. The choose functions change a BoardCondsCfg in place, the Choices functions compute the
 * lists offered for its current state, and the reset functions copy one item back from a default
 * record. Much of the checking is about stored values outside the table, which must still give
 * short, usable lists. Slots with a _data partner run once for each of its rows.
 */
#include "engine/conds/board_tab_rules.h"
#include "engine/conds/setup_choices.h"
#include "engine/conds/setup_conds.h"
#include "support/test_registry.h"

#include <QTest>

#include <limits>

using setup_screen::_withValue;

namespace {

// The expected lists in this file rely on this order: desired, lowest, highest.
QList<qint64> handicapOf(const BoardCondsCfg& cfg)
{
    return {cfg.handiDesired, cfg.handiMin, cfg.handiMax};
}

}  // namespace

class TestBoardTabRules : public QObject {
    Q_OBJECT
private slots:
    void choosingTheRangeResetsTheHandicap_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("range");
        QTest::addColumn<QList<qint64>>("handicap");
        // A range of 20 is worth 6 stones on 19 lines but 3 on the smaller boards; desired and
        // highest both go to that number and the lowest to 1.
        QTest::newRow("19 lines, 20") << 19 << qint64(20) << QList<qint64>{6, 1, 6};
        QTest::newRow("13 lines, 20") << 13 << qint64(20) << QList<qint64>{3, 1, 3};
        QTest::newRow("9 lines, 20") << 9 << qint64(20) << QList<qint64>{3, 1, 3};
        QTest::newRow("19 lines, 1") << 19 << qint64(1) << QList<qint64>{1, 1, 1};
        // With no stones the lowest is 0 too, not the usual 1.
        QTest::newRow("no stones at 0") << 19 << qint64(0) << QList<qint64>{0, 0, 0};
        QTest::newRow("36 on 9 lines") << 9 << qint64(36) << QList<qint64>{5, 1, 5};
    }
    void choosingTheRangeResetsTheHandicap()
    {
        QFETCH(int, size);
        QFETCH(qint64, range);
        QFETCH(QList<qint64>, handicap);
        // The default starts with the handicap wide open, so a smaller range has to bring it down:
        // on 19 lines, 9, 1, 9 becomes 6, 1, 6 for a range of 20.
        BoardCondsCfg cfg = setup_screen::mailBoardDefault(size, false);
        setup_screen::chooseRange(cfg, size, range);
        QCOMPARE(cfg.range, range);
        QCOMPARE(handicapOf(cfg), handicap);
    }

    void withoutStonesTheHandicapIsClosed()
    {
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        cfg.range = 0;
        QCOMPARE(setup_screen::tabStones(cfg, 19), 0);
        // The list keeps one entry even without stones, so there is still something to show.
        QCOMPARE(setup_screen::handiDesiredChoices(0), (QList<qint64>{1}));
        cfg.range = 4;
        // A range of 4 tells the sizes apart: 2 stones on 19 lines, 1 on 9.
        QCOMPARE(setup_screen::tabStones(cfg, 19), 2);
        QCOMPARE(setup_screen::tabStones(cfg, 9), 1);
    }

    void choosingTheDesiredStones_data()
    {
        QTest::addColumn<qint64>("desired");
        QTest::addColumn<QList<qint64>>("handicap");
        // The start is 7 within 5 to 9. Choosing 3 takes the lowest down with it, while the
        // highest stays.
        QTest::newRow("below the lowest") << qint64(3) << QList<qint64>{3, 3, 9};
        QTest::newRow("at the top") << qint64(9) << QList<qint64>{9, 5, 9};
        QTest::newRow("inside") << qint64(6) << QList<qint64>{6, 5, 9};
    }
    void choosingTheDesiredStones()
    {
        QFETCH(qint64, desired);
        QFETCH(QList<qint64>, handicap);
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        cfg.handiDesired = 7;
        cfg.handiMin = 5;
        cfg.handiMax = 9;
        setup_screen::chooseHandiDesired(cfg, desired);
        QCOMPARE(handicapOf(cfg), handicap);
        BoardCondsCfg low = cfg;
        // The highest is put below the new choice on purpose, so that choosing 4 has to raise it
        // from 2 to 4.
        low.handiMax = 2;
        setup_screen::chooseHandiDesired(low, 4);
        QCOMPARE(low.handiMax, 4);
    }

    void komiBoxes_data()
    {
        QTest::addColumn<qint64>("range");
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("stones");
        QTest::addColumn<QString>("text");
        // The table gives 6 stones for a range of 20 on 19 lines, so with those 6 the komi is the
        // even game's 6.0.
        QTest::newRow("the table's stones") << qint64(20) << 19 << qint64(6) << "6.0 目";
        // By these rows a missing stone costs 12 points: five short of 6 gives 6 - 60 = -54, and
        // three short, in the next row, gives 6 - 36 = -30.
        QTest::newRow("one stone short of 20 ranks") << qint64(20) << 19 << qint64(1) << "-54.0 目";
        QTest::newRow("three stones") << qint64(20) << 19 << qint64(3) << "-30.0 目";
        QTest::newRow("even game") << qint64(0) << 19 << qint64(0) << "6.0 目";
        QTest::newRow("36 on 9 lines, one stone") << qint64(36) << 9 << qint64(1) << "-46.5 目";
        // Range and stones both sit at the top of qint64, and the text is still an ordinary komi,
        // so neither may enter the sum as stored.
        QTest::newRow("stored far beyond the table") << std::numeric_limits<qint64>::max() << 13
                                                     << std::numeric_limits<qint64>::max() << "1.5 目";
    }
    void komiBoxes()
    {
        QFETCH(qint64, range);
        QFETCH(int, size);
        QFETCH(qint64, stones);
        QFETCH(QString, text);
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        cfg.range = range;
        QCOMPARE(setup_screen::komiBoxText(cfg, size, stones), text);
    }

    void handicapChoices()
    {
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        // The desired 4 splits the 6 stones: the lowest may go from 1 up to it, the highest from
        // it up to 6, and 4 itself is in both lists.
        cfg.handiDesired = 4;
        QCOMPARE(setup_screen::handiDesiredChoices(6), setup_screen::_seq(1, 6));
        QCOMPARE(setup_screen::handiMinChoices(cfg), setup_screen::_seq(1, 4));
        QCOMPARE(setup_screen::handiMaxChoices(cfg, 6), setup_screen::_seq(4, 6));
        // A desired value below 1 is treated as 1 in both lists, so they neither start at -3 nor
        // come out empty.
        cfg.handiDesired = -3;
        QCOMPARE(setup_screen::handiMinChoices(cfg), (QList<qint64>{1}));
        QCOMPARE(setup_screen::handiMaxChoices(cfg, 2), (QList<qint64>{1, 2}));
    }

    void choosingATimeValueWidensItsRange()
    {
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        // The member pointer names the value alone; the function has to find the lowest and
        // highest that belong to it.
        setup_screen::chooseTimeValue(cfg, &BoardCondsCfg::thinkTime, 25);
        QCOMPARE((QList<qint64>{cfg.thinkTime, cfg.thinkTimeMin, cfg.thinkTimeMax}), (QList<qint64>{25, 25, 60}));
        // The lowest stays at 25 from the choice before: bounds widen to take a value in and do
        // not move back.
        setup_screen::chooseTimeValue(cfg, &BoardCondsCfg::thinkTime, 60);
        QCOMPARE((QList<qint64>{cfg.thinkTime, cfg.thinkTimeMin, cfg.thinkTimeMax}), (QList<qint64>{60, 25, 60}));
        // A fresh record brings the lowest back to 30, which shows that choosing 60, already the
        // highest, moves neither bound.
        cfg = BoardCondsCfg::def19();
        setup_screen::chooseTimeValue(cfg, &BoardCondsCfg::thinkTime, 60);
        QCOMPARE((QList<qint64>{cfg.thinkTimeMin, cfg.thinkTimeMax}), (QList<qint64>{30, 60}));
        // A second field checks that the matching bounds are moved and not those of the thinking
        // time.
        setup_screen::chooseTimeValue(cfg, &BoardCondsCfg::byoyomiPeriods, 10);
        QCOMPARE(cfg.byoyomiPeriodsMax, 10);
    }

    void timeChoices()
    {
        QCOMPARE(setup_screen::secondsChoices(), (QList<qint64>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
        QCOMPARE(setup_screen::minutesChoices(), (QList<qint64>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
        QCOMPARE(setup_screen::countChoices(), setup_screen::_seq(0, 10));
        QCOMPARE(setup_screen::countChoices().size(), 11);

        // A loaded 42 seconds shows first; its lowest value offers 0 to 40, the current
        // lowest in front when it is not among them.
        QCOMPARE(_withValue(setup_screen::secondsChoices(), 42).first(), 42);
        // 42 is not a multiple of 5, so the list ends at 40, the last entry not above it.
        const QList<qint64> lowest = setup_screen::kvUpTo(setup_screen::secondsChoices(), 42);
        QCOMPARE(lowest, setup_screen::_seq(0, 40, 5));
        // The missing value goes to the front, not into its sorted place.
        QCOMPARE(_withValue(lowest, 33), (QList<qint64>{33, 0, 5, 10, 15, 20, 25, 30, 35, 40}));
        // A value already in the list is neither moved nor added twice.
        QCOMPARE(_withValue(lowest, 30), lowest);
        QCOMPARE(setup_screen::kvFrom(setup_screen::secondsChoices(), 42), (QList<qint64>{45, 50, 55, 60}));
        // A loaded main time of 0 minutes.
        QCOMPARE(_withValue(setup_screen::minutesChoices(), 0).mid(0, 3), (QList<qint64>{0, 5, 10}));
    }

    void rangeChoicesStayWithinTheTable()
    {
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        cfg.rangeMin = 30;
        cfg.range = 33;
        // The two lists limit each other: the lowest runs from 0 up to the range of 33, the range
        // from the lowest of 30 up to 36.
        QCOMPARE(setup_screen::rangeMinChoices(cfg), setup_screen::_seq(0, 33));
        QCOMPARE(setup_screen::rangeChoices(cfg), setup_screen::_seq(30, 36));
        // Stored values far outside give short lists; the value shows in front of them.
        cfg.range = std::numeric_limits<qint64>::max();
        // Taken as stored, these ends would ask for a list across the whole 64-bit span; both are
        // held to 0 to 36.
        cfg.rangeMin = std::numeric_limits<qint64>::min();
        QCOMPARE(setup_screen::rangeMinChoices(cfg), setup_screen::_seq(0, 36));
        QCOMPARE(setup_screen::rangeChoices(cfg), setup_screen::_seq(0, 36));
        cfg.range = 0;
        // The lowest handicap looks at the desired stones and stops at 9, even though the range is
        // 0 here.
        cfg.handiDesired = std::numeric_limits<qint64>::max();
        QCOMPARE(setup_screen::handiMinChoices(cfg), setup_screen::_seq(1, 9));
    }

    void itemResets()
    {
        // A friendly correspondence room: 60 seconds of byo-yomi.
        const BoardCondsCfg mail = setup_screen::mailBoardDefault(19, true);
        // Starting from the 9-line defaults makes the copy visible, since main time has to go from
        // 10 to 40 minutes.
        BoardCondsCfg cfg = BoardCondsCfg::def9();
        setup_screen::resetMochiItem(cfg, mail);
        QCOMPARE((QList<qint64>{cfg.mainMinutes, cfg.mainMinutesMin, cfg.mainMinutesMax}), (QList<qint64>{40, 20, 60}));
        QCOMPARE((QList<qint64>{cfg.byoyomi, cfg.byoyomiMin, cfg.byoyomiMax}), (QList<qint64>{60, 0, 60}));
        QCOMPARE((QList<qint64>{cfg.byoyomiPeriods, cfg.byoyomiPeriodsMin, cfg.byoyomiPeriodsMax}),
                 (QList<qint64>{3, 1, 5}));
        // The 60 is still the 9-line default; it turns to 40 only with the next reset.
        QCOMPARE(cfg.thinkTime, 60);  // the NHK method is another item
        setup_screen::resetNhkItem(cfg, mail);
        QCOMPARE((QList<qint64>{cfg.thinkTime, cfg.thinkNumber, cfg.nhkByoyomi}), (QList<qint64>{40, 7, 60}));
        QCOMPARE(setup_screen::mailBoardDefault(19, false).byoyomi, 30);

        for (const auto& [size, stones] : {std::pair{19, 9}, std::pair{13, 5}, std::pair{9, 5}}) {
            BoardCondsCfg narrowed = setup_screen::mailBoardDefault(size, false);
            narrowed.rangeMin = 2;
            // Choosing a range of 3 also shrinks the handicap, so the reset has to bring back both
            // the range of 0 to 36 and the full stones for the size.
            setup_screen::chooseRange(narrowed, size, 3);
            setup_screen::resetRangeItem(narrowed, setup_screen::mailBoardDefault(size, false), size);
            QCOMPARE((QList<qint64>{narrowed.rangeMin, narrowed.range}), (QList<qint64>{0, 36}));
            QCOMPARE(handicapOf(narrowed), (QList<qint64>{stones, 1, stones}));
        }
    }

    void seq()
    {
        // Both ends belong to the sequence, so equal ends give one entry and crossed ends none.
        QCOMPARE(setup_screen::_seq(3, 3), (QList<qint64>{3}));
        QCOMPARE(setup_screen::_seq(4, 3), QList<qint64>{});
        // A step of 0 would never reach the end, so it gives an empty list.
        QCOMPARE(setup_screen::_seq(0, 10, 0), QList<qint64>{});
        const qint64 top = std::numeric_limits<qint64>::max();
        // Adding the step once more after the last entry would overflow qint64, so the sequence
        // has to stop before that addition.
        QCOMPARE(setup_screen::_seq(top - 1, top), (QList<qint64>{top - 1, top}));
    }
};

KORVANE_TEST(TestBoardTabRules)
#include "test_board_tab_rules.moc"
