/*
 * Checks how mail game conditions survive local storage: text saved under a member and kind key is
 * parsed by the store stub, repaired by kvFixCondsRanges and then handed to SetupScreenState. The
 * test slots go through storedConds, which writes the text it is given before reading it back, so
 * each one creates its StoreSandbox first.
 */
#include "engine/conds/conds_ranges.h"
#include "engine/conds/setup_conds.h"
#include "engine/conds/setup_screen_state.h"
#include "support/store_sandbox.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/conds_store_stub.h"
#include "util/store/desktop_local_storage.h"

#include <QTest>

namespace {

// What the mail room makes of a kind's stored text: the repaired map, else none (and it
// offers the defaults when the member opens the setup screen).
std::optional<Json> storedConds(const QString& text)
{
    DesktopLocalStorage::setValue(conds_store_stub::_key("u9", "friendly"), text);
    const std::optional<Json> read = conds_store_stub::_read(conds_store_stub::_key("u9", "friendly"));
    // The repair runs only on a map that was read; text that _read turns down stays nullopt, and
    // no defaults are filled in here.
    return read ? std::optional<Json>(setup_screen::kvFixCondsRanges(*read)) : std::nullopt;
}

}  // namespace

class TestStoredConds : public QObject {
    Q_OBJECT
private slots:
    void aRoundTripKeepsTheMapAsItWas()
    {
        StoreSandbox box;
        const Json defaults = setup_screen::defaultSetupConds({.rank = 100, .mail = true});
        const Json edited = SetupScreenState(defaults, "交遊メール対局", 100, QStringLiteral("friendly"))._buildConds();
        conds_store_stub::saveMailConds("u9", "friendly", edited);
        const std::optional<Json> read = storedConds(DesktopLocalStorage::value(conds_store_stub::_key("u9", "friendly")).value());
        QVERIFY(read);
        QCOMPARE(kvjson::dumpBytes(*read), kvjson::dumpBytes(edited));
        // JSON text does not separate whole floats from integers by type, so the komi's float type
        // is checked apart from the bytes.
        QVERIFY(read->at("all_even_komi").is_number_float());
        QCOMPARE(kvjson::dumpBytes(SetupScreenState(*read, "交遊メール対局", 100, QStringLiteral("friendly"))._buildConds()),
                 kvjson::dumpBytes(edited));
    }

    void outOfRangeNumbersAreRepaired()
    {
        StoreSandbox box;
        const std::optional<Json> read = storedConds(QStringLiteral(
            R"({"size_priority":[13,13,13],"time_method":"mochi","max_games":900,"absent_play":40,"absent_play_min":90,)"
            R"("b13":{"range":1e300,"range_min":-7,"handi_desired":50,"handi_min":80,"handi_max":2,)"
            R"("think_time":-5,"think_time_min":10,"main_time":99999999999999999999,"byoyomi":7.5}})"));
        QVERIFY(read);
        // This stage moves limits to the wanted value, however large that is: absent_play 40 pulls
        // its minimum down from 90, and handi_desired 50 pulls 80 down and 2 up.
        KV_COMPARE_JSON(read->at("absent_play_min"), Json(40));
        KV_COMPARE_JSON(read->at("b13").at("handi_min"), Json(50));
        KV_COMPARE_JSON(read->at("b13").at("handi_max"), Json(50));
        KV_COMPARE_JSON(read->at("b13").at("think_time_min"), Json(-5));

        // Building the state brings values into range: 900 games become 30, the absent_play 40s
        // become 5, and byoyomi 7.5 becomes 8. The think_time_min of -5 passes through to
        // _buildConds unchanged.
        const SetupScreenState state(*read, "交遊メール対局", std::nullopt, QStringLiteral("friendly"));
        QCOMPARE(state.maxGames, 30);
        QCOMPARE((QList<qint64>{state.absentPlay, state.absentPlayMin, state.absentPlayMax}), (QList<qint64>{5, 5, 5}));
        QCOMPARE((QList<qint64>{state.cfg13.handiDesired, state.cfg13.handiMin, state.cfg13.handiMax}),
                 (QList<qint64>{5, 5, 5}));
        QCOMPARE(state.cfg13.byoyomi, 8);
        QCOMPARE(state.cfg13.byoyomiMin, 0);
        const Json out = state._buildConds();
        KV_COMPARE_JSON(out.at("size"), Json(13));
        KV_COMPARE_JSON(out.at("b13").at("handi_min"), Json(5));
        KV_COMPARE_JSON(out.at("b13").at("think_time_min"), Json(-5));
    }

    void damageReadsAsNoConditions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("broken") << "{\"size\":19,";
        // This one is valid JSON, but a list and not a map, so it must be refused for its shape.
        QTest::newRow("a list") << "[{\"size\":19}]";
        QTest::newRow("empty") << "";
    }
    void damageReadsAsNoConditions()
    {
        QFETCH(QString, stored);
        StoreSandbox box;
        QVERIFY(!storedConds(stored));
    }
};

KORVANE_TEST(TestStoredConds)
#include "test_stored_conds.moc"
