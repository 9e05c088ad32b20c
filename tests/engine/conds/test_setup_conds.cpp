/*
 * Checks the maps made by defaultSetupConds and buildSetupConds: their key order and values, the
 * effect of rank and mail, and how numbered choices and flags become mode texts. A map carries
 * board settings twice, as flat keys and as the objects b19, b13 and b9. The tests rely on the
 * flat keys repeating the board of the first size, and flatBoard gathers them into an object for
 * that comparison. Each test builds its own maps, so their order does not matter.
 */
#include "engine/conds/setup_conds.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

// The 19-line defaults as a board object, in the board key order.
const char* const def19Board =
    R"({"range":36,"range_min":0,"handi_desired":9,"handi_min":1,"handi_max":9,)"
    R"("nhk_byoyomi":30,"nhk_byoyomi_min":20,"nhk_byoyomi_max":60,)"
    R"("think_time":40,"think_time_min":30,"think_time_max":60,)"
    R"("think_number":7,"think_number_min":3,"think_number_max":10,)"
    R"("main_time":2400,"main_time_min":1200,"main_time_max":3600,)"
    R"("byoyomi":30,"byoyomi_min":0,"byoyomi_max":60,)"
    R"("byoyomi_periods":3,"byoyomi_periods_min":1,"byoyomi_periods_max":5})";

// Gives the entry as bytes, so a comparison covers its key order and number form too.
QByteArray boardText(const Json& conds, const char* key)
{
    return kvjson::dumpBytes(conds.at(key));
}

// The 23 flat board keys of a map, as one board object.
Json flatBoard(const Json& conds)
{
    Json flat = Json::object();
    // b19 lends only its key names and their order; the values come from the top level. The result
    // can therefore be compared byte for byte with a board object.
    for (auto it = conds.at("b19").begin(); it != conds.at("b19").end(); ++it)
        flat[it.key()] = conds.at(it.key());
    return flat;
}

QList<int> priorityOf(const Json& conds)
{
    QList<int> sizes;
    for (const Json& size : conds.at("size_priority"))
        sizes.append(size.get<int>());
    return sizes;
}

}  // namespace

class TestSetupConds : public QObject {
    Q_OBJECT
private slots:
    // The list fixes both the set of keys and their sequence: 10 general choices, 23 flat board
    // keys, max_handicap and three boards make 37, the size that other tests count on.
    void defaultsHoldTheKeysInTheirOrder()
    {
        const Json conds = setup_screen::defaultSetupConds();
        QStringList keys;
        for (auto it = conds.begin(); it != conds.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"size", "size_mode", "size_priority", "time_method", "time_mode",
                                    "handicap_mode", "handicap_pref", "all_even_komi", "stone_mode", "interval",
                                    "range", "range_min", "handi_desired", "handi_min", "handi_max", "nhk_byoyomi",
                                    "nhk_byoyomi_min", "nhk_byoyomi_max", "think_time", "think_time_min",
                                    "think_time_max", "think_number", "think_number_min", "think_number_max",
                                    "main_time", "main_time_min", "main_time_max", "byoyomi", "byoyomi_min",
                                    "byoyomi_max", "byoyomi_periods", "byoyomi_periods_min", "byoyomi_periods_max",
                                    "max_handicap", "b19", "b13", "b9"}));
    }

    void defaultsWithoutRank()
    {
        const Json conds = setup_screen::defaultSetupConds();
        const QByteArray head(R"({"size":19,"size_mode":"prefer","size_priority":[19,13,9],)"
                              R"("time_method":"mochi","time_mode":"designate","handicap_mode":"regular",)"
                              R"("handicap_pref":"designate","all_even_komi":6.0,"stone_mode":"any",)"
                              R"("interval":0,"range":36,)");
        // The text is cut to the length of head, which ends just after range, the first flat board
        // key. The other flat keys are compared below through flatBoard.
        QCOMPARE(kvjson::dumpBytes(conds).left(head.size()), head);
        // A whole komi is still a real number, written 6.0 and not 6.
        QVERIFY(conds.at("all_even_komi").is_number_float());
        QCOMPARE(boardText(conds, "b19"), QByteArray(def19Board));
        QCOMPARE(kvjson::dumpBytes(flatBoard(conds)), QByteArray(def19Board));
        KV_COMPARE_JSON(conds.at("max_handicap"), Json(9));

        // 13 lines: the 19-line times, the stones of 36 rank differences on 13 lines.
        Json b13 = kvjson::parse(QByteArrayView(def19Board));
        // handi_min keeps the 1 of the 19-line text; the desired and the highest number both drop
        // from 9 to 5.
        b13["handi_desired"] = 5;
        b13["handi_max"] = 5;
        KV_COMPARE_JSON(conds.at("b13"), b13);

        // Nine lines differ in their times as well as their stones: think_time is 60 against 40
        // and main_time 600 against 2400, while the stones match the 5 of 13 lines.
        const Json& b9 = conds.at("b9");
        KV_COMPARE_JSON(b9.at("think_time"), Json(60));
        KV_COMPARE_JSON(b9.at("think_number"), Json(3));
        KV_COMPARE_JSON(b9.at("think_number_min"), Json(1));
        KV_COMPARE_JSON(b9.at("think_number_max"), Json(5));
        KV_COMPARE_JSON(b9.at("main_time"), Json(600));
        KV_COMPARE_JSON(b9.at("main_time_min"), Json(300));
        KV_COMPARE_JSON(b9.at("main_time_max"), Json(900));
        KV_COMPARE_JSON(b9.at("handi_desired"), Json(5));
        KV_COMPARE_JSON(b9.at("handi_min"), Json(1));
        KV_COMPARE_JSON(b9.at("handi_max"), Json(5));
    }

    void defaultsByRank_data()
    {
        QTest::addColumn<int>("rank");  // -1 for none
        QTest::addColumn<QList<int>>("priority");
        QTest::addColumn<QString>("sizeMode");
        QTest::addColumn<int>("maxHandicap");
        QTest::addColumn<int>("thinkTime");  // of the flat keys: 40 on 19 and 13 lines, 60 on 9
        // The rows sit on both sides of each boundary: 1 to 72 gives 19 lines only, 73 to 108
        // starts with 13 and 109 to 144 starts with 9. Ranks 0, 145 and -5 lie outside these bands
        // and give the same as no rank.
        QTest::newRow("none") << -1 << QList<int>{19, 13, 9} << "prefer" << 9 << 40;
        QTest::newRow("0") << 0 << QList<int>{19, 13, 9} << "prefer" << 9 << 40;
        // Three equal sizes go with designate; the rows with differing sizes have prefer.
        QTest::newRow("1") << 1 << QList<int>{19, 19, 19} << "designate" << 9 << 40;
        QTest::newRow("50") << 50 << QList<int>{19, 19, 19} << "designate" << 9 << 40;
        QTest::newRow("72") << 72 << QList<int>{19, 19, 19} << "designate" << 9 << 40;
        // The highest handicap follows the first size, so 13 lines in front bring it from 9 down
        // to 5.
        QTest::newRow("73") << 73 << QList<int>{13, 19, 9} << "prefer" << 5 << 40;
        QTest::newRow("100") << 100 << QList<int>{13, 19, 9} << "prefer" << 5 << 40;
        QTest::newRow("108") << 108 << QList<int>{13, 19, 9} << "prefer" << 5 << 40;
        QTest::newRow("109") << 109 << QList<int>{9, 13, 19} << "prefer" << 5 << 60;
        QTest::newRow("120") << 120 << QList<int>{9, 13, 19} << "prefer" << 5 << 60;
        QTest::newRow("144") << 144 << QList<int>{9, 13, 19} << "prefer" << 5 << 60;
        QTest::newRow("145") << 145 << QList<int>{19, 13, 9} << "prefer" << 9 << 40;
        QTest::newRow("negative") << -5 << QList<int>{19, 13, 9} << "prefer" << 9 << 40;
    }
    void defaultsByRank()
    {
        QFETCH(int, rank);
        QFETCH(QList<int>, priority);
        QFETCH(QString, sizeMode);
        QFETCH(int, maxHandicap);
        QFETCH(int, thinkTime);
        // -1 is used up as the mark for no rank, which is why the negative row passes -5: that one
        // reaches the function as a rank.
        const Json conds = setup_screen::defaultSetupConds(
            {.rank = rank == -1 ? std::nullopt : std::optional<int>(rank)});
        QCOMPARE(priorityOf(conds), priority);
        KV_COMPARE_JSON(conds.at("size"), Json(priority.first()));
        QCOMPARE(kvjson::toQString(conds.at("size_mode").get<std::string>()), sizeMode);
        KV_COMPARE_JSON(conds.at("max_handicap"), Json(maxHandicap));
        KV_COMPARE_JSON(conds.at("handi_max"), Json(maxHandicap));
        KV_COMPARE_JSON(conds.at("think_time"), Json(thinkTime));
        // The whole flat block must equal the board of the first size, not just think_time. For
        // rank 120 that is b9, for rank 100 it is b13.
        const char* first = priority.first() == 9 ? "b9" : priority.first() == 13 ? "b13" : "b19";
        KV_COMPARE_JSON(flatBoard(conds), conds.at(first));
    }

    void mailDefaultsHaveAMinuteOfByoyomi()
    {
        const Json conds = setup_screen::defaultSetupConds({.rank = 100, .mail = true});
        // The map itself is walked along with its three boards, because the flat keys must show
        // the mail values too.
        for (const Json* board : {&conds, &conds.at("b19"), &conds.at("b13"), &conds.at("b9")}) {
            // Only the value moves from 30 to 60. The bounds keep their usual 20 to 60, so the
            // value sits exactly on the upper one.
            KV_COMPARE_JSON(board->at("nhk_byoyomi"), Json(60));
            KV_COMPARE_JSON(board->at("nhk_byoyomi_min"), Json(20));
            KV_COMPARE_JSON(board->at("nhk_byoyomi_max"), Json(60));
            KV_COMPARE_JSON(board->at("byoyomi"), Json(60));
            KV_COMPARE_JSON(board->at("byoyomi_min"), Json(0));
            KV_COMPARE_JSON(board->at("byoyomi_max"), Json(60));
        }
        // The defaults carry none of the correspondence keys; the setup screen adds them.
        QCOMPARE(conds.size(), std::size_t(37));
        QVERIFY(!conds.contains("max_games"));
        QVERIFY(!conds.contains("absent_play"));
    }

    void buildHandicapModes_data()
    {
        // One number holds two answers: odd means a free handicap and even a regular one, while 0
        // and 1 designate and 2 and 3 prefer. So 3 is free and preferred.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("allEven");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pref");
        QTest::newRow("regular designated") << 0 << false << "regular" << "designate";
        QTest::newRow("free designated") << 1 << false << "free" << "designate";
        QTest::newRow("regular preferred") << 2 << false << "regular" << "prefer";
        QTest::newRow("free preferred") << 3 << false << "free" << "prefer";
        // allEven takes effect on the odd choices alone. Choice 0 stays regular although the flag
        // is set, and choice 1 turns from free into all_even.
        QTest::newRow("all-even needs a free handicap") << 0 << true << "regular" << "designate";
        QTest::newRow("all-even designated") << 1 << true << "all_even" << "designate";
        QTest::newRow("all-even regular preferred") << 2 << true << "regular" << "prefer";
        QTest::newRow("all-even preferred") << 3 << true << "all_even" << "prefer";
    }
    void buildHandicapModes()
    {
        QFETCH(int, choice);
        QFETCH(bool, allEven);
        QFETCH(QString, mode);
        QFETCH(QString, pref);
        const BoardCondsCfg cfg19 = BoardCondsCfg::def19(), cfg9 = BoardCondsCfg::def9();
        // C++20 wants designated initializers in the order the members are declared, so these
        // cannot be sorted by board size at will.
        const Json conds = setup_screen::buildSetupConds(
            {.allEven = allEven, .cfg13 = cfg19, .cfg19 = cfg19, .cfg9 = cfg9, .handiChoice = choice,
             .interval = 0, .allEvenKomi = 6.5, .first = 19, .second = 13, .third = 9, .stoneFixed = false,
             .stoneFree = false, .timeMethod = "nhk", .timeMode = "prefer"});
        QCOMPARE(kvjson::toQString(conds.at("handicap_mode").get<std::string>()), mode);
        QCOMPARE(kvjson::toQString(conds.at("handicap_pref").get<std::string>()), pref);
        // The komi is written in each row, including those whose mode is not all_even.
        QCOMPARE(kvjson::dumpBytes(conds.at("all_even_komi")), QByteArray("6.5"));
    }

    void buildSizesStonesAndInterval()
    {
        BoardCondsCfg cfg19 = BoardCondsCfg::def19(), cfg13 = BoardCondsCfg::def19(), cfg9 = BoardCondsCfg::def9();
        // cfg13 starts out equal to cfg19, so 55 is the mark that shows which of the two filled
        // the flat keys.
        cfg13.thinkTime = 55;
        // Everything but the sizes and the two stone flags stays fixed here, so a difference
        // between the results comes from those arguments.
        const auto build = [&](int first, int second, int third, bool fixed, bool free) {
            return setup_screen::buildSetupConds(
                {.allEven = false, .cfg13 = cfg13, .cfg19 = cfg19, .cfg9 = cfg9, .handiChoice = 0,
                 .interval = 500, .allEvenKomi = 6.0, .first = first, .second = second, .third = third,
                 .stoneFixed = fixed, .stoneFree = free, .timeMethod = "mochi", .timeMode = "designate"});
        };
        // With both stone flags set, fixed wins over free.
        Json conds = build(13, 13, 13, true, true);
        KV_COMPARE_JSON(conds.at("size_mode"), Json("designate"));
        KV_COMPARE_JSON(conds.at("stone_mode"), Json("fixed"));
        KV_COMPARE_JSON(conds.at("interval"), Json(500));
        KV_COMPARE_JSON(conds.at("think_time"), Json(55));
        // Two equal sizes out of three are not enough for designate.
        conds = build(13, 13, 9, false, true);
        KV_COMPARE_JSON(conds.at("size_mode"), Json("prefer"));
        KV_COMPARE_JSON(conds.at("stone_mode"), Json("free"));
        // A size outside the three writes the 19-line record.
        conds = build(7, 13, 9, false, false);
        // size keeps the 7 as given, while the flat keys fall back to cfg19: think_time is 40 and
        // not the 55 of cfg13.
        KV_COMPARE_JSON(conds.at("size"), Json(7));
        KV_COMPARE_JSON(conds.at("think_time"), Json(40));
        KV_COMPARE_JSON(conds.at("stone_mode"), Json("any"));
    }
};

KORVANE_TEST(TestSetupConds)
#include "test_setup_conds.moc"
