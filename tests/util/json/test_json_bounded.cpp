#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"
#include "util/json/utf8_steps.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Small limits, so each case sits at one edge.
constexpr kvjson::JsonLimits kTightLimits{3, 8, 3, 4};

// The text read by BoundedParseSteps a few code units a step; the steps it took.
Json parsedInSteps(const QByteArray& text, const kvjson::JsonLimits& limits, int* steps = nullptr)
{
    kvjson::BoundedParseSteps parse(text, limits);
    int n = 1;
    while (!parse.step(3))
        ++n;
    if (steps)
        *steps = n;
    return parse.take();
}

// The same tree, or both discarded.
bool sameTree(const Json& a, const Json& b)
{
    if (a.is_discarded() || b.is_discarded())
        return a.is_discarded() == b.is_discarded();
    return kvjson::dumpBytes(a) == kvjson::dumpBytes(b);
}

}  // namespace

class TestJsonBounded : public QObject {
    Q_OBJECT
private slots:
    // Within every limit the tree is the library's own; one step beyond any limit
    // discards the whole text.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("depth at the limit") << QByteArray("[[[1]]]") << true;
        QTest::newRow("depth beyond") << QByteArray("[[[[1]]]]") << false;
        QTest::newRow("values at the limit") << QByteArray(R"({"a":[1,2],"b":[3,4],"c":5})") << true;
        QTest::newRow("values beyond") << QByteArray(R"([[1,2],[3,4],[5,6]])") << false;
        QTest::newRow("entries of a list at the limit") << QByteArray("[1,2,3]") << true;
        QTest::newRow("entries of a list beyond") << QByteArray("[1,2,3,4]") << false;
        QTest::newRow("members of an object beyond") << QByteArray(R"({"a":1,"b":2,"c":3,"d":4})") << false;
        QTest::newRow("members met twice still count") << QByteArray(R"({"a":1,"a":2,"a":3,"a":4})") << false;
        QTest::newRow("text at the limit") << QByteArray(R"(["abcd"])") << true;
        QTest::newRow("text beyond") << QByteArray(R"(["abcde"])") << false;
        QTest::newRow("multibyte text counts bytes") << QByteArray(R"(["碁石"])") << false;
        QTest::newRow("key beyond") << QByteArray(R"({"abcde":1})") << false;
        QTest::newRow("integer beyond 64 bits, read as a real") << QByteArray("[18446744073709551616]") << true;
        QTest::newRow("member met twice keeps the last value") << QByteArray(R"({"a":1,"a":3})") << true;
        QTest::newRow("beyond 64 bits, values beyond")
            << QByteArray("[[18446744073709551616,1],[2,3],[4]]") << false;
        QTest::newRow("not JSON") << QByteArray("[1,") << false;
        QTest::newRow("trailing text") << QByteArray("[1] x") << false;
        QTest::newRow("real beyond the double range") << QByteArray("[1e400]") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not UTF-8") << QByteArray("[\"a\xff\"]") << false;
    }
    void limits()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const Json bounded = kvjson::parseBounded(QByteArrayView(text), kTightLimits);
        QCOMPARE(!bounded.is_discarded(), read);
        if (read)
            QCOMPARE(kvjson::dumpBytes(bounded), kvjson::dumpBytes(kvjson::parse(QByteArrayView(text))));
        QVERIFY(sameTree(parsedInSteps(text, kTightLimits), bounded));
    }

    // Read in steps, a text of many values takes many steps and gives the same tree; a
    // member met again after others keeps its first place, and the members after a long
    // list leave the list where it was.
    void readInSteps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("members after a list")
            << QByteArray(R"({"rows":[{"a":1},{"b":[2,3]}],"c":"碁","d":null,"e":true,"f":1.5,"g":{}})");
        QTest::newRow("a member met again after others")
            << QByteArray(R"({"a":[1],"b":2,"c":3,"d":4,"e":5,"f":6,"a":"last","g":7})");
        QTest::newRow("beyond 64 bits") << QByteArray(R"({"a":[1,2,3],"b":18446744073709551616})");
        QTest::newRow("broken at the end") << QByteArray(R"({"a":[1,2,3],"b":)");
        QTest::newRow("not UTF-8 at the end") << QByteArray("{\"a\":[1,2,3],\"b\":\"\xc3\"}");
    }
    void readInSteps()
    {
        QFETCH(QByteArray, text);
        const kvjson::JsonLimits limits{8, 100, 100, 100};
        int steps = 0;
        const Json tree = parsedInSteps(text, limits, &steps);
        QVERIFY(sameTree(tree, kvjson::parseBounded(QByteArrayView(text), limits)));
        if (!tree.is_discarded())
            QVERIFY2(steps > 4, QByteArray::number(steps));
    }

    // A text checked a piece at a time is found UTF-8 or not as a whole: pieces end before
    // characters, wherever they would cut one.
    void utf8InPieces()
    {
        QRandomGenerator rng(1288);
        static const char* const pieces[] = {"a", "碁", "\xc2\xa9", "\xf0\x9f\x8e\xb2", "\xed\x9f\xbf", "\"", "\xff",
                                             "\xc0\xaf", "\xed\xa0\x80", "\x80", "\xe7\xa2"};
        for (int round = 0; round < 2000; ++round) {
            QByteArray text;
            for (int n = rng.bounded(0, 12); n > 0; --n)
                text += pieces[rng.bounded(round % 2 ? int(std::size(pieces)) : 6)];
            Utf8Steps check(text);
            while (!check.step(rng.bounded(1, 6))) {
            }
            QCOMPARE(check.valid(), QByteArrayView(text).isValidUtf8());
        }
    }

    // A text of more values than the limit is refused before its tree is built; the count
    // is exact, so a text of as many values as the limit still reads.
    void valuesCountedBeforeReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("values");
        QTest::newRow("a scalar") << QByteArray("7") << 1;
        QTest::newRow("a text") << QByteArray(R"("a")") << 1;
        QTest::newRow("empty list and object") << QByteArray("[[],{}]") << 3;
        QTest::newRow("keys are no values") << QByteArray(R"({"a":1,"b":{"c":"d"}})") << 4;
        QTest::newRow("separators inside texts")
            << QByteArray("{\"a:[\":\"b,{\",\"c\":[true, false ,null,-1.5e+3]}") << 7;
        QTest::newRow("escaped quotes") << QByteArray("[\"a\\\"b\",[\"\\\\\",1]]") << 5;
        QTest::newRow("spaces everywhere") << QByteArray(" { \"a\" :\n[ 1 ,\t2 ] } ") << 4;
    }
    void valuesCountedBeforeReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, values);
        const kvjson::JsonLimits exact{8, values, 100, 100};
        QVERIFY(!kvjson::parseBounded(QByteArrayView(text), exact).is_discarded());
        QVERIFY(!parsedInSteps(text, exact).is_discarded());
        const kvjson::JsonLimits fewer{8, values - 1, 100, 100};
        QVERIFY(kvjson::parseBounded(QByteArrayView(text), fewer).is_discarded());
        QVERIFY(parsedInSteps(text, fewer).is_discarded());
    }

    // An object of many members, one of them met twice, is built as the library builds it:
    // in the order of first appearance, with the last value.
    void manyMembersReadAsTheLibrary()
    {
        QByteArray text = "{";
        for (int i = 0; i < 40; ++i)
            text += "\"k" + QByteArray::number(i % 30) + "\":[" + QByteArray::number(i) + "],";
        text += "\"k7\":{\"k7\":1,\"k7\":2}}";
        const Json bounded = kvjson::parseBounded(QByteArrayView(text), kvjson::JsonLimits{8, 1000, 100, 100});
        QVERIFY(!bounded.is_discarded());
        QCOMPARE(bounded.size(), size_t(30));
        QCOMPARE(kvjson::dumpBytes(bounded), kvjson::dumpBytes(kvjson::parse(QByteArrayView(text))));
    }

    // The entries of a sink's list go to the sink as they are read, and the list stays
    // empty in the tree; what was handed over before a value is placed on the path again
    // no longer counts.
    void entriesGoToTheSink_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("tree");
        QTest::addColumn<QByteArray>("taken");  // the entries the sink holds at the end
        QTest::newRow("entries of the list")
            << QByteArray(R"({"a":{"x":0,"b":[1,{"c":[2]},[3]]},"d":4})") << QByteArray(R"({"a":{"x":0,"b":[]},"d":4})")
            << QByteArray(R"([1,{"c":[2]},[3]])");
        QTest::newRow("a list elsewhere") << QByteArray(R"({"b":[1],"a":{"x":[2]}})")
                                          << QByteArray(R"({"b":[1],"a":{"x":[2]}})") << QByteArray("[]");
        QTest::newRow("the same keys deeper") << QByteArray(R"({"x":{"a":{"b":[1]}}})")
                                              << QByteArray(R"({"x":{"a":{"b":[1]}}})") << QByteArray("[]");
        QTest::newRow("an object at the path") << QByteArray(R"({"a":{"b":{"c":1}}})")
                                               << QByteArray(R"({"a":{"b":{"c":1}}})") << QByteArray("[]");
        QTest::newRow("the list met twice") << QByteArray(R"({"a":{"b":[1,2],"b":[3]}})")
                                            << QByteArray(R"({"a":{"b":[]}})") << QByteArray("[3]");
        QTest::newRow("an object on the path met twice") << QByteArray(R"({"a":{"b":[1]},"a":{"c":0}})")
                                                         << QByteArray(R"({"a":{"c":0}})") << QByteArray("[]");
        QTest::newRow("a number placed over the list") << QByteArray(R"({"a":{"b":[1],"b":5}})")
                                                       << QByteArray(R"({"a":{"b":5}})") << QByteArray("[]");
        QTest::newRow("a root that is a list") << QByteArray("[1,2]") << QByteArray("[1,2]") << QByteArray("[]");
        QTest::newRow("read again by the library")
            << QByteArray(R"({"a":{"b":[18446744073709551616,{"c":1}]}})") << QByteArray(R"({"a":{"b":[]}})")
            << QByteArray(R"([18446744073709551616,{"c":1}])");
    }
    void entriesGoToTheSink()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, tree);
        QFETCH(QByteArray, taken);
        Json got = Json::array();
        const kvjson::JsonEntrySink sink{
            {"a", "b"}, [&got] { got = Json::array(); }, [&got](const Json& entry) { got.push_back(entry); }};
        const Json read = kvjson::parseBounded(QByteArrayView(text), kvjson::JsonLimits{8, 100, 100, 100}, nullptr, &sink);
        QCOMPARE(kvjson::dumpBytes(read), kvjson::dumpBytes(kvjson::parse(QByteArrayView(tree))));
        QCOMPARE(kvjson::dumpBytes(got), kvjson::dumpBytes(kvjson::parse(QByteArrayView(taken))));
    }

    // Eight megabytes of empty objects stop at the limit of values: nothing of the rest is
    // held; within a limit that large they all read.
    void aFloodStopsAtTheLimit()
    {
        QByteArray flood = "[";
        flood.reserve(8 << 20);
        while (flood.size() < (8 << 20))
            flood += "{},";
        flood += "{}]";
        QVERIFY(kvjson::parseBounded(QByteArrayView(flood), kvjson::JsonLimits{4, 1000, 4'000'000, 16}).is_discarded());
        QCOMPARE(kvjson::parseBounded(QByteArrayView(flood), kvjson::JsonLimits{4, 4'000'000, 4'000'000, 16}).size(),
                 size_t(flood.size() / 3));
    }

    // Deep nesting is refused at the limit, without recursion on the way.
    void deepTextIsRefused()
    {
        const QByteArray deep = QByteArray(1000000, '[') + QByteArray(1000000, ']');
        QVERIFY(kvjson::parseBounded(QByteArrayView(deep), kvjson::JsonLimits()).is_discarded());
    }
};

KORVANE_TEST(TestJsonBounded)
#include "test_json_bounded.moc"
