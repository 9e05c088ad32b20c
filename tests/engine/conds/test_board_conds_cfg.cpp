/*
 * Tests the BoardCondsCfg record: its defaults for 19 and 9 lines, the way from a JSON board
 * through fromConds and back through toBoardConds, and the methods that adjust a record in place.
 * The field readings are table driven, with the _data slot supplying a board, a field name and the
 * expected value to the slot of the same name. def19 serves as the fallback there, so an expected
 * value equal to its default, such as 9 for handiDesired, means that the input was passed over.
 */
#include "engine/conds/board_conds_cfg.h"
#include "engine/conds/setup_conds.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(BoardCondsCfg)

class TestBoardCondsCfg : public QObject {
    Q_OBJECT
private slots:
    void defaultRecords()
    {
        const BoardCondsCfg d19 = BoardCondsCfg::def19();
        QCOMPARE(d19.range, 36);
        QCOMPARE(d19.thinkTime, 40);
        QCOMPARE(d19.thinkNumber, 7);
        QCOMPARE(d19.mainMinutes, 40);
        const BoardCondsCfg d9 = BoardCondsCfg::def9();
        QCOMPARE(d9.thinkTime, 60);
        QCOMPARE(d9.thinkNumberMin, 1);
        QCOMPARE(d9.thinkNumberMax, 5);
        QCOMPARE(d9.mainMinutes, 10);
        QCOMPARE(d9.mainMinutesMin, 5);
        QCOMPARE(d9.mainMinutesMax, 15);
        // Apart from those, the two columns agree.
        BoardCondsCfg like9 = d19;
        // Starting from the 19-line record and overwriting just these seven fields lets one
        // comparison cover the rest: a default changed in one column only makes it fail.
        like9.thinkTime = 60;
        like9.thinkNumber = 3;
        like9.thinkNumberMin = 1;
        like9.thinkNumberMax = 5;
        like9.mainMinutes = 10;
        like9.mainMinutesMin = 5;
        like9.mainMinutesMax = 15;
        QVERIFY(like9 == d9);
    }

    void mainTimesTravelInSeconds()
    {
        // The record counts minutes and the board seconds: 10, 5 and 15 minutes leave as 600, 300
        // and 900.
        const Json board = BoardCondsCfg::def9().toBoardConds();
        KV_COMPARE_JSON(board.at("main_time"), Json(600));
        KV_COMPARE_JSON(board.at("main_time_min"), Json(300));
        KV_COMPARE_JSON(board.at("main_time_max"), Json(900));
        // The fallback is the other column on purpose. A field lost on the way would come back
        // with its 19-line value, for example 40 main minutes instead of 10, and break the
        // equality.
        QVERIFY(BoardCondsCfg::fromConds(&board, BoardCondsCfg::def19()) == BoardCondsCfg::def9());
    }

    void fromCondsWithoutAnObjectGivesTheFallback()
    {
        BoardCondsCfg fallback = BoardCondsCfg::def19();
        // The desired handicap is 9 here, so a highest value of 0 would be widened if the repair
        // ran on this path.
        fallback.handiMax = 0;  // not enclosing: the fallback is not repaired
        QVERIFY(BoardCondsCfg::fromConds(nullptr, fallback) == fallback);
        const Json number = 19;
        QVERIFY(BoardCondsCfg::fromConds(&number, fallback) == fallback);
    }

    void fromCondsReadsEachField_data()
    {
        QTest::addColumn<QByteArray>("board");
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("expected");
        // 2430 seconds are 40.5 minutes, and the part minute is dropped.
        QTest::newRow("seconds to minutes") << QByteArray(R"({"main_time":2430})") << "mainMinutes" << qint64(40);
        // Rounding to 3600 seconds comes before the division; dropping the fraction first would
        // give 59 minutes.
        QTest::newRow("real seconds rounded first") << QByteArray(R"({"main_time":3599.6})") << "mainMinutes" << qint64(60);
        // -90 / 60 is -1.5, cut toward zero to -1; rounding down would give -2.
        QTest::newRow("negative seconds truncated") << QByteArray(R"({"main_time_min":-90})") << "mainMinutesMin" << qint64(-1);
        // Stricter than num_read, which would read this text as 5: only JSON numbers replace the
        // fallback.
        QTest::newRow("text keeps the fallback") << QByteArray(R"({"handi_desired":"5"})") << "handiDesired" << qint64(9);
        QTest::newRow("truth keeps the fallback") << QByteArray(R"({"handi_desired":true})") << "handiDesired" << qint64(9);
        QTest::newRow("null keeps the fallback") << QByteArray(R"({"think_time":null})") << "thinkTime" << qint64(40);
        QTest::newRow("list keeps the fallback") << QByteArray(R"({"think_time":[50]})") << "thinkTime" << qint64(40);
        QTest::newRow("half away from zero") << QByteArray(R"({"think_number":4.5})") << "thinkNumber" << qint64(5);
        QTest::newRow("negative half") << QByteArray(R"({"range_min":-4.5})") << "rangeMin" << qint64(-5);
        // The lowest range stays at 30 although the range is 3, unlike the handicap and byo-yomi
        // bounds in the last two rows, which move to enclose their value.
        QTest::newRow("range not repaired") << QByteArray(R"({"range":3,"range_min":30})") << "rangeMin" << qint64(30);
        QTest::newRow("huge real saturates") << QByteArray(R"({"range":1e300})") << "range"
                                             << std::numeric_limits<qint64>::max();
        // This is 2^64 - 1, which fits only an unsigned 64-bit integer, so it tests another path
        // than the reals around it.
        QTest::newRow("huge integer saturates") << QByteArray(R"({"range":18446744073709551615})") << "range"
                                                << std::numeric_limits<qint64>::max();
        QTest::newRow("huge negative saturates") << QByteArray(R"({"range":-1e300})") << "range"
                                                 << std::numeric_limits<qint64>::min();
        // The value wins over its bound: the highest rises from 9 to 12, and the desired 12 is not
        // cut to 9.
        QTest::newRow("widened to its value") << QByteArray(R"({"handi_desired":12,"handi_max":9})") << "handiMax"
                                              << qint64(12);
        QTest::newRow("lowest widened") << QByteArray(R"({"byoyomi":-5})") << "byoyomiMin" << qint64(-5);
    }
    void fromCondsReadsEachField()
    {
        QFETCH(QByteArray, board);
        QFETCH(QString, field);
        QFETCH(qint64, expected);
        const Json object = kvjson::parse(QByteArrayView(board));
        const BoardCondsCfg cfg = BoardCondsCfg::fromConds(&object, BoardCondsCfg::def19());
        // A row can name only the fields listed here. QHash::value gives 0 for an unknown name, so
        // a new row may need a new entry, and one expecting 0 would pass without it.
        const QHash<QString, qint64> fields{
            {"mainMinutes", cfg.mainMinutes}, {"mainMinutesMin", cfg.mainMinutesMin},
            {"handiDesired", cfg.handiDesired}, {"handiMax", cfg.handiMax}, {"thinkTime", cfg.thinkTime},
            {"thinkNumber", cfg.thinkNumber}, {"rangeMin", cfg.rangeMin}, {"range", cfg.range},
            {"byoyomiMin", cfg.byoyomiMin}};
        QCOMPARE(fields.value(field), expected);
        // Whatever came in, the board goes out again as 23 integers.
        const Json out = cfg.toBoardConds();
        // The count is fixed, so adding a key to the board or dropping one has to change this
        // number as well.
        QCOMPARE(out.size(), std::size_t(23));
        for (const Json& value : out)
            QVERIFY(value.is_number_integer());
    }

    void fitStonesBringsTheHandicapIntoTheTable()
    {
        const Json board = kvjson::parse(QByteArrayView(R"({"handi_desired":12,"handi_max":9,"handi_min":-2})"));
        BoardCondsCfg cfg = BoardCondsCfg::fromConds(&board, BoardCondsCfg::def19());
        // Reading alone widens the highest to 12; the cut to what the table allows comes only with
        // fitStones.
        QCOMPARE(cfg.handiMax, 12);
        cfg.fitStones(19);
        // The range of 36 allows 9 stones on 19 lines, so 12 comes down to 9 and the lowest rises
        // from -2 to 1.
        QCOMPARE((QList<qint64>{cfg.handiDesired, cfg.handiMin, cfg.handiMax}), (QList<qint64>{9, 1, 9}));

        BoardCondsCfg nine = BoardCondsCfg::def9();
        QVERIFY(&nine.fitStones(9) == &nine);  // in place, chained
        // The same range allows only 5 stones on 9 lines.
        QCOMPARE((QList<qint64>{nine.handiDesired, nine.handiMin, nine.handiMax}), (QList<qint64>{5, 1, 5}));

        BoardCondsCfg twenty = BoardCondsCfg::def19();
        twenty.range = 20;
        twenty.fitStones(13);
        QCOMPARE((QList<qint64>{twenty.handiDesired, twenty.handiMin, twenty.handiMax}), (QList<qint64>{3, 1, 3}));
    }

    void fitStonesWithoutStonesChangesNothing()
    {
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        // A range of 0 allows no stones, so there is nothing to fit to, and the odd 12 and -1 must
        // survive as they are.
        cfg.range = 0;
        cfg.handiDesired = 12;
        cfg.handiMin = -1;
        const BoardCondsCfg before = cfg;
        QVERIFY(cfg.fitStones(19) == before);
        // A negative range, even the most extreme one, has to behave like 0 and leave the 12
        // alone.
        cfg.range = std::numeric_limits<qint64>::min();
        QVERIFY(cfg.fitStones(9).handiDesired == 12);
    }

    void mailByoyomiAndRanges()
    {
        BoardCondsCfg cfg = BoardCondsCfg::def19();
        cfg.withMailByoyomi();
        QCOMPARE(cfg.nhkByoyomi, 60);
        QCOMPARE(cfg.byoyomi, 60);
        QCOMPARE(cfg.nhkByoyomiMax, 60);
        QCOMPARE(cfg.byoyomiMin, 0);

        // One value goes below its range and the other above: 25 pulls the lowest down from 30, 90
        // pushes the highest up, and the opposite bounds stay at 60 and 20.
        cfg.thinkTime = 25;
        cfg.mainMinutes = 90;
        cfg.fixRanges();
        QCOMPARE(cfg.thinkTimeMin, 25);
        QCOMPARE(cfg.thinkTimeMax, 60);
        QCOMPARE(cfg.mainMinutesMin, 20);
        QCOMPARE(cfg.mainMinutesMax, 90);
    }

    void mailBoardDefault()
    {
        const BoardCondsCfg nine = setup_screen::mailBoardDefault(9, true);
        QCOMPARE(nine.mainMinutes, 10);
        QCOMPARE(nine.byoyomi, 60);
        QCOMPARE(nine.handiMax, 5);
        // A size of 7 has no column of its own and gets the 9 stones of the large board. The false
        // flag leaves byo-yomi at 30 seconds, where true gives 60.
        const BoardCondsCfg other = setup_screen::mailBoardDefault(7, false);
        QCOMPARE(other.byoyomi, 30);
        QCOMPARE(other.handiMax, 9);
        QCOMPARE(setup_screen::mailBoardDefault(13, false).handiMax, 5);
    }
};

KORVANE_TEST(TestBoardCondsCfg)
#include "test_board_conds_cfg.moc"
