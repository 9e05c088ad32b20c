#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"
#include "util/json/utf8_steps.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <vector>

namespace {

// Small limits, so each case sits at one edge.
constexpr kvjson::JsonLimits kTightLimits{3, 8, 3, 4};

constexpr qsizetype kLargestStep = std::numeric_limits<qsizetype>::max();

// The text read by BoundedParseSteps `units` code units a step; the steps it took.
Json parsedInSteps(const QByteArray& text, const kvjson::JsonLimits& limits, int* steps = nullptr,
                   qsizetype units = 3)
{
    kvjson::BoundedParseSteps parse(text, limits);
    int n = 1;
    while (!parse.step(units))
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

// A tree as one comparable text.
QByteArray treeText(const Json& tree)
{
    return tree.is_discarded() ? QByteArray("discarded") : kvjson::dumpBytes(tree);
}

// The library's events checked against the limits as the readings count them: whether the
// library's reading of a text stays within them.
class LimitsOfTheLibrary final : public nlohmann::json_sax<Json> {
public:
    explicit LimitsOfTheLibrary(const kvjson::JsonLimits& limits) : _limits(limits) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t& v) override { return fits(v) && value(); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override { return fits(k) && ++_open.back().entries <= _limits.maxEntries; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Open {
        bool object;
        qsizetype entries = 0;
    };
    bool fits(const string_t& text) const { return qsizetype(text.size()) <= _limits.maxTextBytes; }
    bool value()
    {
        if (++_values > _limits.maxValues)
            return false;
        return _open.empty() || _open.back().object || ++_open.back().entries <= _limits.maxEntries;
    }
    bool open(bool object)
    {
        if (!value() || qsizetype(_open.size()) >= _limits.maxDepth)
            return false;
        _open.push_back({object});
        return true;
    }
    bool close()
    {
        _open.pop_back();
        return true;
    }

    const kvjson::JsonLimits& _limits;
    std::vector<Open> _open;
    qsizetype _values = 0;
};

// What the library makes of `utf8` within `limits`: its tree, discarded past any limit.
Json libraryWithin(const QByteArray& utf8, const kvjson::JsonLimits& limits)
{
    LimitsOfTheLibrary within(limits);
    if (!Json::sax_parse(utf8.constData(), utf8.constData() + utf8.size(), &within))
        return Json(Json::value_t::discarded);
    return kvjson::parse(QByteArrayView(utf8));
}

// A random value near the edges the readings meet: integers at and beyond 64 bits and the
// double range, reals at its ends, escapes of lone surrogates, members met twice.
QByteArray edgeValue(QRandomGenerator& rng, int depth)
{
    static const char* const scalars[] = {
        "null", "true", "false", "0", "-0", "7", "18446744073709551615", "18446744073709551616",
        "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890", "1.5", "-0.0", "5e-324",
        "1e-400", "-1e-400", "1e400", "1.7976931348623157e308", "1.7976931348623159e308", "2.4703282292062328e-324",
        "0e99999", "1E+2", R"("a")", R"("abcde")", R"("\ud800")", R"("\udfb2x")", R"("\ud83c\udfb2")", R"("碁")",
        R"("\u0000")", R"("")"};
    const int kind = rng.bounded(depth > 0 ? 5 : 3);
    if (kind < 3)
        return scalars[rng.bounded(int(std::size(scalars)))];
    const bool object = kind == 4;
    static const char* const keys[] = {R"("a")", R"("b")", R"("碁")", R"("abcde")"};
    QByteArray text = object ? "{" : "[";
    for (int n = rng.bounded(0, 5), i = 0; i < n; ++i) {
        if (i)
            text += rng.bounded(4) ? "," : " , ";
        if (object)
            text += QByteArray(keys[rng.bounded(int(std::size(keys)))]) + ":";
        text += edgeValue(rng, depth - 1);
    }
    return text + (object ? "}" : "]");
}

// A random text near JSON: an edge value, with a byte-order mark or two before it or none,
// a null character and more after it or nothing, and now and then a byte or two changed.
QByteArray nearJson(QRandomGenerator& rng)
{
    static const char* const before[] = {"", "", "", "\xef\xbb\xbf", "\xef\xbb\xbf\xef\xbb\xbf", " \xef\xbb\xbf",
                                         "\xef\xbb\xbf "};
    static const QByteArray after[] = {"", "", "", " ", QByteArray("\0", 1), QByteArray("\0[]", 3),
                                       QByteArray(" \0x\"a\":", 8), " x", QByteArray("\0\xff", 2)};
    QByteArray text = before[rng.bounded(int(std::size(before)))] + edgeValue(rng, 3)
        + after[rng.bounded(int(std::size(after)))];
    // The closing null character of the literal is among the bytes put in.
    static const char bytes[] = "{}[]\":,\\ 0123456789-+.eE\xef\xbb\xbf";
    for (int n = rng.bounded(3) ? 0 : rng.bounded(1, 3); n > 0 && !text.isEmpty(); --n) {
        const int at = rng.bounded(int(text.size()));
        if (rng.bounded(3) == 0)
            text.remove(at, 1);
        else
            text.insert(at, bytes[rng.bounded(int(sizeof bytes))]);
    }
    return text;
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

    // Every reading takes a text as the library does within the limits, whole or in steps
    // of any size: a byte-order mark before the value and a null character after it as
    // the library takes them, and counted as it counts values.
    void readingsAgree_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxValues");
        QTest::addColumn<QByteArray>("tree");  // "discarded" when discarded
        const QByteArray mark = "\xef\xbb\xbf";
        const QByteArray none = "discarded";
        QTest::newRow("two byte-order marks") << mark + mark + "[1]" << 100 << none;
        QTest::newRow("a byte-order mark is no value") << mark + "[]" << 1 << QByteArray("[]");
        QTest::newRow("values after a null character are not counted")
            << QByteArray("[1]\0[]", 6) << 2 << QByteArray("[1]");
        QTest::newRow("a key after a null character") << QByteArray("[1]\0x\"a\":", 9) << 2 << QByteArray("[1]");
        QTest::newRow("a byte-order mark and a null character")
            << mark + QByteArray("{\"a\":[1,2]} \0{}", 15) << 4 << QByteArray(R"({"a":[1,2]})");
        QTest::newRow("no UTF-8 after a null character") << QByteArray("[1]\0\xff", 5) << 2 << QByteArray("[1]");
        QTest::newRow("integers beyond 64 bits become reals")
            << QByteArray("[18446744073709551616,-9223372036854775809]") << 100
            << QByteArray("[1.8446744073709552e+19,-9.223372036854776e+18]");
        QTest::newRow("an integer beyond the double range") << "[1" + QByteArray(309, '0') + "]" << 100 << none;
        QTest::newRow("a real beyond the double range") << QByteArray("[1,-1e400]") << 100 << none;
        QTest::newRow("reals below the normal range")
            << QByteArray("[5e-324,1e-310,-1e-400]") << 100 << QByteArray("[5e-324,1e-310,-0.0]");
        QTest::newRow("an escape of a lone surrogate") << QByteArray(R"(["\ud800"])") << 100 << none;
    }
    void readingsAgree()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, maxValues);
        QFETCH(QByteArray, tree);
        const kvjson::JsonLimits limits{8, maxValues, 100, 100};
        QCOMPARE(treeText(libraryWithin(text, limits)), tree);
        QCOMPARE(treeText(kvjson::parseBounded(QByteArrayView(text), limits)), tree);
        for (const qsizetype units : {qsizetype(1), qsizetype(5), kLargestStep})
            QCOMPARE(treeText(parsedInSteps(text, limits, nullptr, units)), tree);
    }

    // A link's text in UTF-16 reads as its UTF-8 does; one that has none (a lone surrogate)
    // is discarded, not read with a stand-in.
    void textsOfALink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("tree");
        QTest::newRow("a lone high surrogate") << QStringLiteral("[\"a") + QChar(0xD800) + QStringLiteral("\"]")
                                               << QByteArray("discarded");
        QTest::newRow("a lone low surrogate in a key")
            << QStringLiteral("{\"") + QChar(0xDFB2) + QStringLiteral("\":1}") << QByteArray("discarded");
        QTest::newRow("a high surrogate before a character")
            << QStringLiteral("[\"") + QChar(0xD83C) + QStringLiteral("a\"]") << QByteArray("discarded");
    }
    void textsOfALink()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, tree);
        QCOMPARE(treeText(kvjson::parseBounded(QStringView(text), kvjson::JsonLimits())), tree);
    }

    // A step of any size reads on without passing the end of its numbers: a text is read
    // in two steps at most, its check and its reading, and a text checked in a small piece
    // and then in one of any size is checked whole.
    void stepsOfAnySize_data()
    {
        QTest::addColumn<qsizetype>("units");
        QTest::newRow("beyond a quarter of the largest") << kLargestStep / 4 + 1;
        QTest::newRow("the largest") << kLargestStep;
    }
    void stepsOfAnySize()
    {
        QFETCH(qsizetype, units);
        const QByteArray text = R"({"a":[1,2,3],"b":"碁石","c":{"d":null}})";
        int steps = 0;
        const Json tree = parsedInSteps(text, kvjson::JsonLimits(), &steps, units);
        QCOMPARE(treeText(tree), kvjson::dumpBytes(kvjson::parse(QByteArrayView(text))));
        QVERIFY2(steps <= 2, QByteArray::number(steps));
        Utf8Steps check(text);
        QVERIFY(!check.step(1));
        QVERIFY(check.step(units));
        QVERIFY(check.valid());
    }

    // Seeded random texts near the edges: every reading gives what the library gives
    // within the limits, and a link's text in UTF-16 what its UTF-8 gives.
    void readingsAgreeOnRandomTexts()
    {
        QRandomGenerator rng(9312);
        int read = 0;
        const int rounds = 4000;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray text = nearJson(rng);
            const kvjson::JsonLimits limits{rng.bounded(1, 5), rng.bounded(4) ? 1000 : rng.bounded(1, 12),
                                            rng.bounded(4) ? 100 : rng.bounded(1, 4), rng.bounded(4) ? 100 : 4};
            const QByteArray expected = treeText(libraryWithin(text, limits));
            const QByteArray whole = treeText(kvjson::parseBounded(QByteArrayView(text), limits));
            const QByteArray stepped = treeText(parsedInSteps(text, limits, nullptr, rng.bounded(1, 9)));
            if (whole != expected || stepped != expected)
                qWarning() << "differs on" << text.toHex() << "with" << limits.maxDepth << limits.maxValues
                           << limits.maxEntries << limits.maxTextBytes;
            QCOMPARE(whole, expected);
            QCOMPARE(stepped, expected);
            const QString utf16 = QString::fromUtf8(text);
            QCOMPARE(treeText(kvjson::parseBounded(QStringView(utf16), limits)),
                     treeText(libraryWithin(utf16.toUtf8(), limits)));
            read += expected != "discarded";
        }
        // Many of them are read, and many are not.
        QVERIFY2(read > rounds / 4 && read < rounds * 3 / 4, QByteArray::number(read));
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

    // Both readings tell a text refused for its values as such, and only when it is UTF-8:
    // the reply of a game's AI answer is worded by it.
    void refusalForValuesTold_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("over");
        QTest::newRow("past the limit") << QByteArray("[1,2,3,4]") << true;
        QTest::newRow("at the limit, not JSON") << QByteArray("[1,2,3") << false;
        QTest::newRow("past it, then not UTF-8") << QByteArray("[1,2,3,4,\"\xff\"]") << false;
        QTest::newRow("past it, not JSON") << QByteArray("[1,2,3,4") << true;
        QTest::newRow("within it, not JSON") << QByteArray("[1,2") << false;
    }
    void refusalForValuesTold()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, over);
        const kvjson::JsonLimits limits{8, 4, 100, 100};
        bool wholeOver = !over;
        QVERIFY(kvjson::parseBounded(QByteArrayView(text), limits, &wholeOver).is_discarded());
        QCOMPARE(wholeOver, over);
        kvjson::BoundedParseSteps parse(text, limits);
        while (!parse.step(2)) {
        }
        QVERIFY(parse.take().is_discarded());
        QCOMPARE(parse.overValues(), over);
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
