#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/json/json_bounds.h"

#include <QTest>

class TestJsonBounds : public QObject {
    Q_OBJECT
private slots:
    // Within its bounds a text reads as the library reads it; one value or one level more
    // discards it.
    void bounds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("values");
        QTest::addColumn<QByteArray>("read");
        const QByteArray discarded = "discarded";
        QTest::newRow("scalar") << QByteArray(" 7 ") << 1 << 1 << QByteArray("7");
        QTest::newRow("values at the bound") << QByteArray(R"({"a":[1,2],"b":{}})") << 2 << 5
                                             << QByteArray(R"({"a":[1,2],"b":{}})");
        QTest::newRow("one value past") << QByteArray(R"({"a":[1,2],"b":{}})") << 2 << 4 << discarded;
        QTest::newRow("empty lists count") << QByteArray("[[],[],[]]") << 2 << 3 << discarded;
        QTest::newRow("one level past") << QByteArray("[[[]]]") << 2 << 10 << discarded;
        QTest::newRow("member met twice keeps the last value")
            << QByteArray(R"({"a":1,"b":2,"a":3})") << 1 << 10 << QByteArray(R"({"a":3,"b":2})");
        // The library reads what the fast reader leaves to it, within the same bounds.
        QTest::newRow("beyond 64 bits") << QByteArray(R"([18446744073709551616,1])") << 1 << 3
                                        << QByteArray("[1.8446744073709552e+19,1]");
        QTest::newRow("beyond 64 bits, past the bound")
            << QByteArray(R"([18446744073709551616,1,2])") << 1 << 3 << discarded;
        QTest::newRow("no JSON") << QByteArray(R"({"a":)") << 4 << 10 << discarded;
        QTest::newRow("trailing text") << QByteArray("[1] x") << 4 << 10 << discarded;
    }
    void bounds()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        QFETCH(int, values);
        QFETCH(QByteArray, read);
        const Json v = kvjson::parseBounded(QByteArrayView(text), {depth, values});
        QCOMPARE(v.is_discarded() ? QByteArray("discarded") : kvjson::dumpBytes(v), read);
    }

    // Eight megabytes of empty objects stop at the bound: nothing of the rest is held.
    void aFloodStopsAtTheBound()
    {
        QByteArray flood = "[";
        flood.reserve(8 << 20);
        while (flood.size() < (8 << 20))
            flood += "{},";
        flood += "{}]";
        QVERIFY(kvjson::parseBounded(QByteArrayView(flood), {4, 1000}).is_discarded());
        QCOMPARE(kvjson::parseBounded(QByteArrayView(flood), {4, 4'000'000}).size(), size_t(flood.size() / 3));
    }
};

KORVANE_TEST(TestJsonBounds)
#include "test_json_bounds.moc"
