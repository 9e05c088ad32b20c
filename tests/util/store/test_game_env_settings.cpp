/*
 * Checks how GameEnvSettings takes values from JSON, writes them back, copies itself and resets
 * parts of itself. The table tests start from changedSettings(), whose fields all differ from the
 * defaults, so a kept value, a default and a newly applied value can be told apart. Results are
 * compared as dumped JSON, which pins key order and number form too. The rules differ by field:
 * some clamp, some ignore values outside a range, and others fall back to the default for huge
 * values.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/game_env_settings.h"

#include <QTest>

#include <limits>

namespace {

// Every field away from its default, so that a kept value shows.
GameEnvSettings changedSettings()
{
    GameEnvSettings s;
    s.replaySpeed = 4.0;
    // Inside 0 to 18, so the clamp leaves it alone and a 7 in a result means the old value was
    // kept.
    s.kentouUpper = 7;
    s.moveInvalidSec = 0.5;
    s.guideDisabled = true;
    s.guideAutoEndSec = 6;
    s.guideAutoEndDeny = false;
    // With 0 here, a dropped stance shows as 0, while a 2 lowered for lack of a recent "ver" shows
    // as 1.
    s.stance = 0;
    s.stancePlain = true;
    s.mode = 2;
    s.boardStone = 1;
    s.boardSize = 2;
    s.boardColor = 3;
    return s;
}

// toJson() has no "ver"; that key appears only in the form envSettingsToSave() gives.
const QByteArray kDefaultsJson = R"({"replaySpeed":1.0,"kentouUpper":18,"moveInvalidSec":0.3,"guideDisabled":false,)"
                                 R"("guideAutoEndSec":3,"guideAutoEndDeny":true,"stance":1,"stancePlain":false,)"
                                 R"("mode":0,"boardStone":0,"boardSize":1,"boardColor":1})";

}  // namespace

class TestGameEnvSettings : public QObject {
    Q_OBJECT
private slots:
    void envStanceOf_data()
    {
        QTest::addColumn<int>("stance");  // -1: none
        QTest::addColumn<QByteArray>("ver");
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("2 with 299") << 2 << QByteArray("299") << 2;
        QTest::newRow("2 with 300.5") << 2 << QByteArray("300.5") << 2;
        // A stance of 2 counts only with a numeric ver of at least 299. 298, the text "299" and a
        // missing ver all turn it into 1, while other stances pass unchanged.
        QTest::newRow("2 with 298") << 2 << QByteArray("298") << 1;
        QTest::newRow("2 with text 299") << 2 << QByteArray(R"("299")") << 1;
        QTest::newRow("2 without ver") << 2 << QByteArray("null") << 1;
        QTest::newRow("0 without ver") << 0 << QByteArray("null") << 0;
        QTest::newRow("none stays none") << -1 << QByteArray("299") << -1;
    }
    void envStanceOf()
    {
        QFETCH(int, stance);
        QFETCH(QByteArray, ver);
        QFETCH(int, expected);
        const auto given = stance < 0 ? std::nullopt : std::optional<int>(stance);
        // The leading :: is needed because the test slot has the same name and would hide the free
        // function inside this class.
        QCOMPARE(::envStanceOf(given, kvjson::parse(QByteArrayView(ver))),
                 expected < 0 ? std::nullopt : std::optional<int>(expected));
    }

    void defaultsInTableOrder()
    {
        QCOMPARE(kvjson::dumpBytes(GameEnvSettings().toJson()), kDefaultsJson);
    }

    void applyJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("expected");  // the field's JSON after applying to changedSettings()
        QTest::newRow("stance 2 with ver 299") << QByteArray(R"({"stance":2,"ver":299})") << "stance" << QByteArray("2");
        QTest::newRow("stance 2 with ver 299.0") << QByteArray(R"({"stance":2,"ver":299.0})") << "stance" << QByteArray("2");
        QTest::newRow("stance 2 with ver 298") << QByteArray(R"({"stance":2,"ver":298})") << "stance" << QByteArray("1");
        QTest::newRow("stance 2 without ver") << QByteArray(R"({"stance":2})") << "stance" << QByteArray("1");
        QTest::newRow("stance 2 with ver as text") << QByteArray(R"({"stance":2,"ver":"299"})") << "stance" << QByteArray("1");
        // Rounding comes before the stance rule: 1.6 becomes 2, and ver 300 then lets the 2 stand.
        QTest::newRow("stance 1.6 rounds to 2") << QByteArray(R"({"stance":1.6,"ver":300})") << "stance" << QByteArray("2");
        QTest::newRow("stance 1 without ver") << QByteArray(R"({"stance":1})") << "stance" << QByteArray("1");
        QTest::newRow("stance 3 is dropped") << QByteArray(R"({"stance":3,"ver":299})") << "stance" << QByteArray("0");
        QTest::newRow("stance as text is dropped") << QByteArray(R"({"stance":"2"})") << "stance" << QByteArray("0");
        // This field is clamped, not dropped: 25 gives 18 and -3 gives 0, where a dropped value
        // would have left 7.
        QTest::newRow("kentouUpper 25 held at 18") << QByteArray(R"({"kentouUpper":25})") << "kentouUpper" << QByteArray("18");
        QTest::newRow("kentouUpper -3 held at 0") << QByteArray(R"({"kentouUpper":-3})") << "kentouUpper" << QByteArray("0");
        QTest::newRow("kentouUpper 4.6 rounds to 5") << QByteArray(R"({"kentouUpper":4.6})") << "kentouUpper" << QByteArray("5");
        // Halves go away from zero, so 2.5 gives 3; rounding halves to even would give 2.
        QTest::newRow("kentouUpper 2.5 rounds away from zero") << QByteArray(R"({"kentouUpper":2.5})") << "kentouUpper" << QByteArray("3");
        QTest::newRow("kentouUpper as text is kept") << QByteArray(R"({"kentouUpper":"5"})") << "kentouUpper" << QByteArray("7");
        // The clamp has to act while the value is still a double, since converting 1e300 to an
        // integer type is undefined in C++.
        QTest::newRow("kentouUpper beyond 64 bits") << QByteArray(R"({"kentouUpper":1e300})") << "kentouUpper" << QByteArray("18");
        QTest::newRow("boardSize 4.4 gives 4") << QByteArray(R"({"boardSize":4.4})") << "boardSize" << QByteArray("4");
        // The range is checked after rounding: 4.4 becomes 4 and is accepted, but 4.6 becomes 5
        // and is ignored, so the earlier 2 stays.
        QTest::newRow("boardSize 4.6 is out of range") << QByteArray(R"({"boardSize":4.6})") << "boardSize" << QByteArray("2");
        QTest::newRow("boardStone 0") << QByteArray(R"({"boardStone":0})") << "boardStone" << QByteArray("0");
        QTest::newRow("boardColor -1 is out of range") << QByteArray(R"({"boardColor":-1})") << "boardColor" << QByteArray("3");
        // An out-of-range mode leaves the current 2 in place; it does not fall back to the default
        // 0.
        QTest::newRow("mode 7 keeps the mode") << QByteArray(R"({"mode":7})") << "mode" << QByteArray("2");
        QTest::newRow("mode 3") << QByteArray(R"({"mode":3})") << "mode" << QByteArray("3");
        // Neither 0 nor 99 is among the offered choices, but loading does not limit this field to
        // them.
        QTest::newRow("guideAutoEndSec 0 taken") << QByteArray(R"({"guideAutoEndSec":0})") << "guideAutoEndSec" << QByteArray("0");
        QTest::newRow("guideAutoEndSec 99 taken") << QByteArray(R"({"guideAutoEndSec":99})") << "guideAutoEndSec" << QByteArray("99");
        // Fields without a range read a value beyond a million either way as their default.
        QTest::newRow("guideAutoEndSec beyond 64 bits is the default")
            << QByteArray(R"({"guideAutoEndSec":18446744073709551615})") << "guideAutoEndSec" << QByteArray("3");
        QTest::newRow("guideAutoEndSec -1e300 is the default")
            << QByteArray(R"({"guideAutoEndSec":-1e300})") << "guideAutoEndSec" << QByteArray("3");
        // This value fits an int, so the million limit rejects it, not a failed conversion.
        QTest::newRow("guideAutoEndSec INT_MIN is the default")
            << QByteArray(R"({"guideAutoEndSec":-2147483648})") << "guideAutoEndSec" << QByteArray("3");
        QTest::newRow("guideAutoEndSec a million taken")
            << QByteArray(R"({"guideAutoEndSec":1000000})") << "guideAutoEndSec" << QByteArray("1000000");
        // The limit itself is still allowed on both sides, and the real -1000000.0 is stored as an
        // integer.
        QTest::newRow("guideAutoEndSec minus a million taken")
            << QByteArray(R"({"guideAutoEndSec":-1000000.0})") << "guideAutoEndSec" << QByteArray("-1000000");
        // The limit applies to the raw value. Rounding first would turn 1000000.4 into 1000000 and
        // accept it, instead of giving the default 3.
        QTest::newRow("guideAutoEndSec just beyond a million is the default")
            << QByteArray(R"({"guideAutoEndSec":1000000.4})") << "guideAutoEndSec" << QByteArray("3");
        QTest::newRow("replaySpeed -1e308 is the default")
            << QByteArray(R"({"replaySpeed":-1e308})") << "replaySpeed" << QByteArray("1.0");
        QTest::newRow("replaySpeed beyond a million is the default")
            << QByteArray(R"({"replaySpeed":1000001})") << "replaySpeed" << QByteArray("1.0");
        QTest::newRow("replaySpeed a million taken")
            << QByteArray(R"({"replaySpeed":1e6})") << "replaySpeed" << QByteArray("1000000.0");
        QTest::newRow("replaySpeed negative taken") << QByteArray(R"({"replaySpeed":-2.5})") << "replaySpeed" << QByteArray("-2.5");
        QTest::newRow("moveInvalidSec 1e300 is the default")
            << QByteArray(R"({"moveInvalidSec":1e300})") << "moveInvalidSec" << QByteArray("0.3");
        QTest::newRow("moveInvalidSec -1000000.5 is the default")
            << QByteArray(R"({"moveInvalidSec":-1000000.5})") << "moveInvalidSec" << QByteArray("0.3");
        // Clamps and ranges stay as they were.
        QTest::newRow("kentouUpper -1e300 held at 0") << QByteArray(R"({"kentouUpper":-1e300})") << "kentouUpper" << QByteArray("0");
        // mode has a range, so the million rule does not apply to it: 1e7 keeps the current 2 and
        // does not give the default 0.
        QTest::newRow("mode beyond a million keeps the mode") << QByteArray(R"({"mode":1e7})") << "mode" << QByteArray("2");
        QTest::newRow("guideDisabled false") << QByteArray(R"({"guideDisabled":false})") << "guideDisabled" << QByteArray("false");
        QTest::newRow("guideDisabled as text is kept") << QByteArray(R"({"guideDisabled":"false"})") << "guideDisabled" << QByteArray("true");
        // Numbers are not read as booleans. The field starts as true, so treating 0 as false would
        // show.
        QTest::newRow("guideDisabled 0 is kept") << QByteArray(R"({"guideDisabled":0})") << "guideDisabled" << QByteArray("true");
        QTest::newRow("guideAutoEndDeny true") << QByteArray(R"({"guideAutoEndDeny":true})") << "guideAutoEndDeny" << QByteArray("true");
        QTest::newRow("stancePlain false") << QByteArray(R"({"stancePlain":false})") << "stancePlain" << QByteArray("false");
        QTest::newRow("replaySpeed integer as real") << QByteArray(R"({"replaySpeed":2})") << "replaySpeed" << QByteArray("2.0");
        QTest::newRow("replaySpeed as text is kept") << QByteArray(R"({"replaySpeed":"2.5"})") << "replaySpeed" << QByteArray("4.0");
        QTest::newRow("moveInvalidSec without range") << QByteArray(R"({"moveInvalidSec":9})") << "moveInvalidSec" << QByteArray("9.0");
    }
    void applyJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QByteArray, expected);
        GameEnvSettings s = changedSettings();
        s.applyJson(kvjson::parse(QByteArrayView(json)));
        const Json after = s.toJson();
        // Comparing the field's JSON lets one column serve integers, reals and booleans, and it
        // tells 2 from 2.0.
        QCOMPARE(kvjson::dumpBytes(after[kvjson::fromQString(field)]), expected);
        // Every other field keeps its value.
        Json others = after;
        Json before = changedSettings().toJson();
        // The tested field is removed from both objects, so the remaining dumps must be equal; a
        // key that also changed some other field would fail here.
        others.erase(kvjson::fromQString(field));
        before.erase(kvjson::fromQString(field));
        QCOMPARE(kvjson::dumpBytes(others), kvjson::dumpBytes(before));
    }

    void applyJsonOfANonObjectChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The list holds a valid settings object, which must not be searched for or applied.
        QTest::newRow("list") << QByteArray(R"([{"mode":3}])");
        QTest::newRow("null") << QByteArray("null");
        // The result of parsing broken text goes straight to applyJson(), which has to leave all
        // fields as they were.
        QTest::newRow("broken") << QByteArray(R"({"mode":)");
    }
    void applyJsonOfANonObjectChangesNothing()
    {
        QFETCH(QByteArray, json);
        GameEnvSettings s = changedSettings();
        s.applyJson(kvjson::parse(QByteArrayView(json)));
        QCOMPARE(kvjson::dumpBytes(s.toJson()), kvjson::dumpBytes(changedSettings().toJson()));
    }

    // Values that no stored text gives (JSON has no NaN or infinity) but a caller may.
    void applyJsonReadsNonFiniteAsTheDefault()
    {
        GameEnvSettings s = changedSettings();
        Json map = Json::object();
        // NaN makes every ordered comparison false, so a test such as "greater than the limit"
        // alone would let it through.
        map["replaySpeed"] = std::numeric_limits<double>::quiet_NaN();
        map["moveInvalidSec"] = -std::numeric_limits<double>::infinity();
        map["guideAutoEndSec"] = std::numeric_limits<double>::infinity();
        s.applyJson(map);
        const GameEnvSettings defaults;
        QCOMPARE(s.replaySpeed, defaults.replaySpeed);
        QCOMPARE(s.moveInvalidSec, defaults.moveInvalidSec);
        QCOMPARE(s.guideAutoEndSec, defaults.guideAutoEndSec);
    }

    void applyJsonHoldsAKeptKentouUpper()
    {
        GameEnvSettings s;
        // Direct assignment bypasses the clamp. An empty object must still bring 30 down to 18, so
        // the clamp cannot depend on the key being present.
        s.kentouUpper = 30;
        s.applyJson(Json::object());
        QCOMPARE(s.kentouUpper, 18);
    }

    void cloneCopiesAndCopyFromHoldsTheSpan()
    {
        GameEnvSettings s = changedSettings();
        s.kentouUpper = 30;
        // clone() copies the 30 as it is, whereas copyFrom() below clamps it to 18. Setting t back
        // to 30 afterwards lets one dump comparison cover the remaining fields.
        QCOMPARE(kvjson::dumpBytes(s.clone().toJson()), kvjson::dumpBytes(s.toJson()));
        GameEnvSettings t;
        t.copyFrom(s);
        QCOMPARE(t.kentouUpper, 18);
        t.kentouUpper = 30;
        QCOMPARE(kvjson::dumpBytes(t.toJson()), kvjson::dumpBytes(s.toJson()));
    }

    void resetsTouchTheirOwnTab()
    {
        GameEnvSettings s = changedSettings();
        s.resetKentouTab();
        // The first nine fields return to their defaults and the three board fields keep their
        // changed values; resetBanTab() does exactly the reverse.
        QCOMPARE(kvjson::dumpBytes(s.toJson()),
                 QByteArray(R"({"replaySpeed":1.0,"kentouUpper":18,"moveInvalidSec":0.3,"guideDisabled":false,)"
                            R"("guideAutoEndSec":3,"guideAutoEndDeny":true,"stance":1,"stancePlain":false,)"
                            R"("mode":0,"boardStone":1,"boardSize":2,"boardColor":3})"));
        // A fresh start is needed, because the first reset already left defaults in the fields
        // that resetBanTab() must not touch.
        s = changedSettings();
        s.resetBanTab();
        QCOMPARE(kvjson::dumpBytes(s.toJson()),
                 QByteArray(R"({"replaySpeed":4.0,"kentouUpper":7,"moveInvalidSec":0.5,"guideDisabled":true,)"
                            R"("guideAutoEndSec":6,"guideAutoEndDeny":false,"stance":0,"stancePlain":true,)"
                            R"("mode":2,"boardStone":0,"boardSize":1,"boardColor":1})"));
    }
};

KORVANE_TEST(TestGameEnvSettings)
#include "test_game_env_settings.moc"
