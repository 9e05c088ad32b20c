/*
 * Pins how deeply nested a JSON text may be before it is refused. The depth table checks the
 * bracket count on raw text, and the other slots feed texts on both sides of the limit of 64 to
 * the shallow parser.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/json/json_shallow.h"

#include <QTest>

class TestJsonShallow : public QObject {
    Q_OBJECT
private slots:
    void depth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("scalar") << QByteArray("7") << 0;
        QTest::newRow("flat object") << QByteArray(R"({"a":1,"b":"x"})") << 1;
        QTest::newRow("object in list") << QByteArray(R"([{"a":[1]}])") << 3;
        QTest::newRow("brackets inside strings") << QByteArray("{\"a\":\"[[[{{{\"}") << 1;
        // The text reads {"a":"\"[[[","b":[]}. The escaped quote keeps the string open, so its
        // three brackets do not count and b's list makes the depth 2.
        QTest::newRow("escaped quote inside string") << QByteArray("{\"a\":\"\\\"[[[\",\"b\":[]}") << 2;
        QTest::newRow("escaped backslash ends string") << QByteArray(R"({"a":"\\","b":[[]]})") << 3;
        QTest::newRow("siblings do not add up") << QByteArray(R"([[],[],[[]]])") << 3;
    }
    void depth()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        QCOMPARE(kvjson::nestingDepth(QByteArrayView(text), 64), depth);
    }

    void deepTextIsDiscardedWithoutRecursion()
    {
        const QByteArray deep = QByteArray(2'000'000, '[') + QByteArray(2'000'000, ']');
        // The result stops one past the limit, at 65, though the real depth is 2,000,000.
        QCOMPARE(kvjson::nestingDepth(QByteArrayView(deep), 64), 65);
        QVERIFY(kvjson::parseShallow(QByteArrayView(deep), 64).is_discarded());
    }

    void withinTheLimitParses()
    {
        const QByteArray text = QByteArray(64, '[') + QByteArray(64, ']');
        const Json v = kvjson::parseShallow(QByteArrayView(text), 64);
        QVERIFY(!v.is_discarded());
        QVERIFY(v.is_array());
        QVERIFY(kvjson::parseShallow(QByteArrayView(QByteArray("[") + text + "]"), 64).is_discarded());
        // A text cut short gives the same discarded value as one too deep.
        QVERIFY(kvjson::parseShallow(QByteArrayView(QByteArray(R"({"a":)")), 64).is_discarded());
    }
};

KORVANE_TEST(TestJsonShallow)
#include "test_json_shallow.moc"
