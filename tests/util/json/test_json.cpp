/*
 * Checks the kvjson helpers that join the JSON library to Qt's byte arrays and strings. Text goes
 * through parse into a tree and back through dumpBytes, while the other helpers read members or
 * turn a single value into text. Failure travels as a value: broken input gives a discarded tree,
 * and a missing member gives a default or an empty optional. The tests hold the helpers to these
 * differences, above all in how null, lists and maps are treated.
 */
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

class TestJson : public QObject {
    Q_OBJECT
private slots:
    // The comparison is byte for byte, so the inputs are written without spaces. Sorted keys would
    // turn z, a, m into a, m, z and fail, and 6.0 must not shrink to 6.
    void roundTripsBytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("real and integer apart") << QByteArray(R"({"a":6.0,"b":6})");
        QTest::newRow("key order kept") << QByteArray(R"({"z":1,"a":[true,null,"x"],"m":{"y":0.5,"b":-3}})");
        QTest::newRow("japanese") << QByteArray(R"({"名前":"コルヴァン 対局"})");
    }
    void roundTripsBytes()
    {
        QFETCH(QByteArray, text);
        const Json v = kvjson::parse(QByteArrayView(text));
        QVERIFY(!v.is_discarded());
        QCOMPARE(kvjson::dumpBytes(v), text);
    }

    void brokenInputIsDiscardedNotThrown_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray(R"({"a":)");
        // Well-formed JSON, but a double ends near 1.8e308, so the number cannot be held and the
        // whole text is discarded.
        QTest::newRow("beyond double range") << QByteArray(R"({"a":1e400})");
        QTest::newRow("invalid utf-8") << QByteArray("\"\xff\xfe\"");
    }
    void brokenInputIsDiscardedNotThrown()
    {
        QFETCH(QByteArray, text);
        QVERIFY(kvjson::parse(QByteArrayView(text)).is_discarded());
    }

    void qstringPairKeepsText()
    {
        // The last character lies outside the basic plane: two UTF-16 units in the QString but
        // four bytes in UTF-8, so a conversion unit by unit would break it.
        const QString text = QStringLiteral("黒：6目半込み出し 🀄");
        Json v = Json::object();
        v["t"] = kvjson::fromQString(text);
        QCOMPARE(kvjson::toQString(v["t"].get<std::string>()), text);
        QCOMPARE(kvjson::stringOr(v, "t"), text);
        QCOMPARE(kvjson::stringOr(v, "missing", QStringLiteral("d")), QStringLiteral("d"));
        // A list has no members by name, so the helper must check the type before the lookup and
        // return the default.
        QCOMPARE(kvjson::stringOr(Json::array(), "t", QStringLiteral("d")), QStringLiteral("d"));
    }

    // Numbers and booleans are turned into text, so false gives "false" and is not mistaken for a
    // missing member.
    void textOrNoneSkipsMissingAndNull()
    {
        const Json v = kvjson::parse(QByteArrayView(R"({"t":"x","n":null,"i":7,"f":false,"o":{},"l":["x"]})"));
        QCOMPARE(kvjson::textOrNone(v, "t"), std::optional<QString>(u"x"_qs));
        QCOMPARE(kvjson::textOrNone(v, "i"), std::optional<QString>(u"7"_qs));
        QCOMPARE(kvjson::textOrNone(v, "f"), std::optional<QString>(u"false"_qs));
        QCOMPARE(kvjson::textOrNone(v, "n"), std::nullopt);
        QCOMPARE(kvjson::textOrNone(v, "missing"), std::nullopt);
        QCOMPARE(kvjson::textOrNone(Json::array(), "t"), std::nullopt);
        // A list or map where a text belongs counts as missing.
        QCOMPARE(kvjson::textOrNone(v, "o"), std::nullopt);
        QCOMPARE(kvjson::textOrNone(v, "l"), std::nullopt);
    }

    void textFormOrNone_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("form");  // "-": none
        QTest::newRow("text") << QByteArray(R"("abc")") << u"abc"_qs;
        // An empty text is still a value: the result is an optional holding "", which differs from
        // an empty optional.
        QTest::newRow("empty text") << QByteArray(R"("")") << u""_qs;
        QTest::newRow("integer") << QByteArray("-404") << u"-404"_qs;
        QTest::newRow("real") << QByteArray("6.5") << u"6.5"_qs;
        QTest::newRow("false") << QByteArray("false") << u"false"_qs;
        QTest::newRow("null") << QByteArray("null") << u"-"_qs;
        QTest::newRow("map") << QByteArray(R"({"a":"認証が必要です"})") << u"-"_qs;
        QTest::newRow("empty map") << QByteArray("{}") << u"-"_qs;
        QTest::newRow("list") << QByteArray(R"(["x"])") << u"-"_qs;
    }
    void textFormOrNone()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, form);
        // The "-" of the table is turned into an empty optional here, so no row can expect a real
        // text of "-".
        QCOMPARE(kvjson::textFormOrNone(kvjson::parse(QByteArrayView(json))),
                 form == u"-" ? std::nullopt : std::optional<QString>(form));
    }

    void dumpReplacesInvalidUtf8()
    {
        // The value is built directly, since parse would discard these bytes. 0xFF never occurs in
        // UTF-8, and dumping replaces it with U+FFFD, the three bytes EF BF BD, where the
        // library's strict default would throw.
        Json v = std::string("a\xff");
        QCOMPARE(kvjson::dumpBytes(v), QByteArray("\"a\xef\xbf\xbd\""));
    }

    // Unlike textFormOrNone, null has a text form here, "null". Texts come out without the quotes
    // that dumpBytes would write.
    void textForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("form");
        QTest::newRow("text") << QByteArray(R"("abc")") << QStringLiteral("abc");
        QTest::newRow("integer") << QByteArray("404") << QStringLiteral("404");
        QTest::newRow("real") << QByteArray("6.5") << QStringLiteral("6.5");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("null");
    }
    void textForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, form);
        QCOMPARE(kvjson::textForm(kvjson::parse(QByteArrayView(json))), form);
    }
};

KORVANE_TEST(TestJson)
#include "test_json.moc"
