/*
 * Checks that kvFixCondsRanges moves a bound that lies on the wrong side of its value onto that
 * value, both at the top level and inside a board object such as b9. The data rows pair a JSON
 * text with the text expected back, and repairs() runs each pair through parse, fix and dump. A
 * separate test covers documents that are not objects.
 */
#include "engine/conds/conds_ranges.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

class TestCondsRanges : public QObject {
    Q_OBJECT
private slots:
    void repairs_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("both bounds onto the value")
            << QByteArray(R"({"think_time":50,"think_time_min":55,"think_time_max":45})")
            << QByteArray(R"({"think_time":50,"think_time_min":50,"think_time_max":50})");
        // b19 has a value but no bounds and must come back as it went in, while b9 beside it is
        // mended.
        QTest::newRow("inside b9 too")
            << QByteArray(R"({"b19":{"byoyomi":30},"b9":{"think_time":50,"think_time_min":55,"think_time_max":45}})")
            << QByteArray(R"({"b19":{"byoyomi":30},"b9":{"think_time":50,"think_time_min":50,"think_time_max":50}})");
        // 55 lies above 50.0, yet it stays, because a real value starts no repair.
        QTest::newRow("a real value is left alone")
            << QByteArray(R"({"think_time":50.0,"think_time_min":55})")
            << QByteArray(R"({"think_time":50.0,"think_time_min":55})");
        QTest::newRow("a real bound is left alone")
            << QByteArray(R"({"think_time":50,"think_time_min":55.0,"think_time_max":"45"})")
            << QByteArray(R"({"think_time":50,"think_time_min":55.0,"think_time_max":"45"})");
        QTest::newRow("missing bounds are not made")
            << QByteArray(R"({"handi_desired":3})") << QByteArray(R"({"handi_desired":3})");
        QTest::newRow("good bounds stay")
            << QByteArray(R"({"byoyomi_periods":3,"byoyomi_periods_min":1,"byoyomi_periods_max":5})")
            << QByteArray(R"({"byoyomi_periods":3,"byoyomi_periods_min":1,"byoyomi_periods_max":5})");
        QTest::newRow("absences")
            << QByteArray(R"({"absent_play":2,"absent_play_max":1,"absent_eg":1,"absent_eg_min":4})")
            << QByteArray(R"({"absent_play":2,"absent_play_max":2,"absent_eg":1,"absent_eg_min":1})");
        // handi_desired pairs with handi_min, not with its own name plus _min, so the triples
        // cannot be derived by adding a suffix to the value's key.
        QTest::newRow("every triple")
            << QByteArray(R"({"handi_desired":5,"handi_min":6,"nhk_byoyomi":5,"nhk_byoyomi_min":6,)"
                          R"("think_number":5,"think_number_min":6,"main_time":5,"main_time_min":6,)"
                          R"("byoyomi":5,"byoyomi_min":6,"byoyomi_periods":5,"byoyomi_periods_min":6})")
            << QByteArray(R"({"handi_desired":5,"handi_min":5,"nhk_byoyomi":5,"nhk_byoyomi_min":5,)"
                          R"("think_number":5,"think_number_min":5,"main_time":5,"main_time_min":5,)"
                          R"("byoyomi":5,"byoyomi_min":5,"byoyomi_periods":5,"byoyomi_periods_min":5})");
        // range_min 30 stays above range 3, since range is not among the repaired triples. b13
        // holds a number where a board object could stand and passes through too.
        QTest::newRow("the rest passes unchanged")
            << QByteArray(R"({"range":3,"range_min":30,"interval":-4,"max_games":99,"time_mode":7,"b13":12})")
            << QByteArray(R"({"range":3,"range_min":30,"interval":-4,"max_games":99,"time_mode":7,"b13":12})");
        QTest::newRow("only one level down")
            << QByteArray(R"({"b19":{"b9":{"byoyomi":5,"byoyomi_min":6}}})")
            << QByteArray(R"({"b19":{"b9":{"byoyomi":5,"byoyomi_min":6}}})");
        // The parser keeps integers beyond 2^63 unsigned; the order is still exact.
        QTest::newRow("beyond 64 signed bits")
            << QByteArray(R"({"byoyomi":5,"byoyomi_min":18446744073709551615,"byoyomi_max":-1})")
            << QByteArray(R"({"byoyomi":5,"byoyomi_min":5,"byoyomi_max":5})");
        // The value is 2^64-1. Taken as signed it would be -1, and the minimum would wrongly come
        // down while 3 passed as a maximum.
        QTest::newRow("a huge value")
            << QByteArray(R"({"byoyomi":18446744073709551615,"byoyomi_min":9223372036854775807,"byoyomi_max":3})")
            << QByteArray(R"({"byoyomi":18446744073709551615,"byoyomi_min":9223372036854775807,)"
                          R"("byoyomi_max":18446744073709551615})");
    }
    void repairs()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        const Json map = kvjson::parse(QByteArrayView(in));
        // Comparing bytes also tells 50 from 50.0 and shows a change in key order.
        QCOMPARE(kvjson::dumpBytes(setup_screen::kvFixCondsRanges(map)), out);
        QCOMPARE(kvjson::dumpBytes(map), in);  // a copy; the map given stays
    }

    void notAMapGivesAnEmptyOne()
    {
        for (const char* text : {"[1,2]", "null", "\"x\"", "6"})
            KV_COMPARE_JSON(setup_screen::kvFixCondsRanges(kvjson::parse(QByteArrayView(text))), Json::object());
    }
};

KORVANE_TEST(TestCondsRanges)
#include "test_conds_ranges.moc"
