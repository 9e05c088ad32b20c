#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/json/json_scan.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Every event a reader hands over, as one line each (strings and keys byte for byte, reals
// by their bits), up to `limit` events, after which it stops the reading.
class ScanRecorder final : public nlohmann::json_sax<Json> {
public:
    explicit ScanRecorder(int limit = std::numeric_limits<int>::max()) : _limit(limit) {}

    QByteArray events;

    bool null() override { return add("n"); }
    bool boolean(bool v) override { return add(v ? "t" : "f"); }
    bool number_integer(number_integer_t v) override { return add("i" + QByteArray::number(qint64(v))); }
    bool number_unsigned(number_unsigned_t v) override { return add("u" + QByteArray::number(quint64(v))); }
    bool number_float(number_float_t v, const string_t&) override
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return add("r" + QByteArray::number(bits, 16));
    }
    bool string(string_t& v) override { return add("s" + QByteArray::fromStdString(v).toHex()); }
    bool binary(binary_t&) override { return add("binary"); }
    bool start_object(std::size_t n) override { return add("{" + QByteArray::number(quint64(n))); }
    bool end_object() override { return add("}"); }
    bool start_array(std::size_t n) override { return add("[" + QByteArray::number(quint64(n))); }
    bool end_array() override { return add("]"); }
    bool key(string_t& k) override { return add("k" + QByteArray::fromStdString(k).toHex()); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        events += "error\n";
        return false;
    }

private:
    bool add(const QByteArray& event)
    {
        events += event + '\n';
        return ++_count < _limit;
    }
    int _limit;
    int _count = 0;
};

// What the library's event parser makes of a text: its events, and whether it read it.
struct LibraryReading {
    QByteArray events;
    bool read = false;
};

LibraryReading libraryReading(const QByteArray& text, int limit = std::numeric_limits<int>::max())
{
    ScanRecorder recorder(limit);
    const bool read = Json::sax_parse(text.constData(), text.constData() + text.size(), &recorder);
    return {recorder.events, read};
}

// Holds the promise: a text read to the end gives the library's events and is JSON to the
// library; a stop by the handler comes at the same event as the library's; an unsure
// reading promises nothing. Answers the outcome.
kvjson::ScanEnd checkedScan(const QByteArray& text, int limit = std::numeric_limits<int>::max())
{
    ScanRecorder recorder(limit);
    const kvjson::ScanEnd end = kvjson::scan(QByteArrayView(text), recorder);
    if (end == kvjson::ScanEnd::unsure)
        return end;
    const LibraryReading library = libraryReading(text, limit);
    if (recorder.events != library.events || library.read != (end == kvjson::ScanEnd::read))
        qWarning() << "differs on" << text.left(300) << "\nscan:" << recorder.events.left(600)
                   << "\nlibrary:" << library.events.left(600);
    [&] {
        QCOMPARE(recorder.events, library.events);
        QCOMPARE(library.read, end == kvjson::ScanEnd::read);
    }();
    return end;
}

const char* const kScanWords[] = {"type", "state", "board", "名前", "a\"b", "tab\there", "", "\\", "\x7f", "é"};

// A random JSON value; strings hold escapes, control characters and every width of UTF-8.
Json scanValue(QRandomGenerator& rng, int depth)
{
    switch (rng.bounded(depth > 0 ? 16 : 13)) {
    case 0:
        return nullptr;
    case 1:
        return rng.bounded(2) == 1;
    case 2:
        return qint64(rng.bounded(-1000, 1000));
    case 3: {
        static const qint64 edges[] = {0, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                       -1, 9007199254740993};
        return edges[rng.bounded(int(std::size(edges)))];
    }
    case 4:
        return std::numeric_limits<quint64>::max() - quint64(rng.bounded(3));
    case 5:
        return (rng.generateDouble() - 0.5) * std::pow(10.0, rng.bounded(-30, 30));
    case 6: {
        static const double edges[] = {0.0, -0.0, 1e300, -1e-300, 5e-324, 2.2250738585072014e-308,
                                       1.7976931348623157e308, 6.5, 0.1};
        return edges[rng.bounded(int(std::size(edges)))];
    }
    case 7:
        return kScanWords[rng.bounded(int(std::size(kScanWords)))];
    case 8: {
        std::string s;
        for (int n = rng.bounded(0, 8); n > 0; --n) {
            static const char* const pieces[] = {"x", "\n", "\x01", "\x1f", "/", "碁", "\xf0\x9f\x8e\xb2", "\xc2\xa9",
                                                 "\xed\x9f\xbf", "\xee\x80\x80", "\xf4\x8f\xbf\xbf"};
            s += pieces[rng.bounded(int(std::size(pieces)))];
        }
        return s;
    }
    case 9:
    case 10:
    case 11:
    case 12:
        return std::string(size_t(rng.bounded(0, 40)), char('a' + rng.bounded(26)));
    case 13:
    case 14: {
        Json list = Json::array();
        for (int n = rng.bounded(0, 5); n > 0; --n)
            list.push_back(scanValue(rng, depth - 1));
        return list;
    }
    default: {
        Json object = Json::object();
        for (int n = rng.bounded(0, 5); n > 0; --n)
            object[kScanWords[rng.bounded(int(std::size(kScanWords)))]] = scanValue(rng, depth - 1);
        return object;
    }
    }
}

// The text of a value written as servers write it, in one of several spellings: compact
// or spaced, non-ASCII raw or escaped, with and without the solidus escaped.
QByteArray scanText(QRandomGenerator& rng, const Json& value)
{
    const bool ascii = rng.bounded(3) == 0;
    std::string text = value.dump(rng.bounded(3) == 0 ? rng.bounded(0, 3) : -1, rng.bounded(2) ? ' ' : '\t', ascii,
                                  Json::error_handler_t::replace);
    QByteArray bytes = QByteArray::fromStdString(text);
    if (rng.bounded(4) == 0)
        bytes.replace("/", "\\/");
    if (rng.bounded(4) == 0)
        bytes.replace("e+", "E+").replace("e-", "e-0");
    if (rng.bounded(4) == 0)
        bytes = "\r\n " + bytes + " \t";
    return bytes;
}

// A text with a few random bytes changed, removed or put in.
QByteArray scanMutated(QRandomGenerator& rng, QByteArray text)
{
    static const char alphabet[] = "{}[]\":,\\/ \t\n\r0123456789-+.eEtrufalsn\x01\x7f\x80\xbf\xc0\xc2\xe0\xed\xef\xf0\xf4\xf5\xff";
    for (int n = rng.bounded(1, 4); n > 0 && !text.isEmpty(); --n) {
        const int at = rng.bounded(int(text.size()));
        switch (rng.bounded(3)) {
        case 0:
            text[at] = alphabet[rng.bounded(int(sizeof alphabet) - 1)];
            break;
        case 1:
            text.remove(at, 1);
            break;
        default:
            text.insert(at, alphabet[rng.bounded(int(sizeof alphabet) - 1)]);
            break;
        }
    }
    return text;
}

}  // namespace

class TestJsonScan : public QObject {
    Q_OBJECT
private slots:
    // Seeded random JSON in every spelling: the one-pass reading gives the library's events.
    void sameEventsAsTheLibrary()
    {
        QRandomGenerator rng(20261214);
        int read = 0;
        const int rounds = 3000;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray text = scanText(rng, scanValue(rng, 4));
            if (checkedScan(text) == kvjson::ScanEnd::read)
                ++read;
            if (QTest::currentTestFailed())
                return;
        }
        // Texts with numbers beyond 64 bits or at the ends of the double range are left to
        // the library; everything else is read here.
        QVERIFY2(read > rounds * 3 / 4, qPrintable(QString::number(read)));
    }

    // Broken texts: whatever is read to the end is JSON with the library's events.
    void brokenTextsAreNeverReadOtherwise()
    {
        QRandomGenerator rng(14122026);
        int read = 0;
        for (int round = 0; round < 4000; ++round) {
            const QByteArray text = scanMutated(rng, scanText(rng, scanValue(rng, 3)));
            if (checkedScan(text) == kvjson::ScanEnd::read)
                ++read;
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(read > 100);  // some changes keep the text JSON
    }

    // A handler that stops the reading stops it at the same event as the library's parser.
    void handlerStopsAtTheSameEvent()
    {
        QRandomGenerator rng(1214);
        for (int round = 0; round < 500; ++round) {
            const QByteArray text = scanText(rng, scanValue(rng, 4));
            const int limit = rng.bounded(1, 12);
            checkedScan(text, limit);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readHere");  // else left to the library
        const auto row = [](const char* name, const QByteArray& text, bool readHere) {
            QTest::newRow(name) << text << readHere;
        };
        row("integers", "[0,-0,7,-7,18446744073709551615,-9223372036854775808]", true);
        row("beyond 64 bits", "18446744073709551616", false);
        row("below 64 bits", "-9223372036854775809", false);
        row("reals", "[1.5,-0.0,1E5,1e+5,2.5e-3,0.1,1.7976931348623157e308,2.2250738585072014e-308]", true);
        row("real beyond the range", "1e400", false);
        row("real below the normal range", "5e-324", false);
        row("real that rounds to zero", "1e-400", false);
        row("zero with an exponent", "0e-400", true);
        row("leading zero", "01", false);
        row("bare point", "1.", false);
        row("point first", ".5", false);
        row("lone minus", "-", false);
        row("plus", "+1", false);
        row("escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"\\u0041\\u00e9\\u78c1\\ud83c\\udfb2\",\"\\u0000\"]", true);
        row("escapes in capitals", "\"\\u00E9\\uD83C\\uDFB2\"", true);
        row("escape of a lone high surrogate", "\"\\ud83c\"", false);
        row("escape of a lone low surrogate", "\"\\udfb2\"", false);
        row("high surrogate before a non-surrogate", "\"\\ud83c\\u0041\"", false);
        row("unknown escape", "\"\\x\"", false);
        row("short escape", "\"\\u12\"", false);
        row("utf-8", "\"碁\xf0\x9f\x8e\xb2\xc2\xa9\xed\x9f\xbf\xf4\x8f\xbf\xbf\"", true);
        row("overlong", "\"\xc0\xaf\"", false);
        row("surrogate in utf-8", "\"\xed\xa0\x80\"", false);
        row("beyond U+10FFFF", "\"\xf4\x90\x80\x80\"", false);
        row("cut sequence", "\"\xe7\xa2\"", false);
        row("control character", "\"a\x01\"", false);
        row("delete character", "\"a\x7f\"", true);
        row("literals", "[true,false,null]", true);
        row("cut literal", "tru", false);
        row("spaces", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n", true);
        row("byte order mark", "\xef\xbb\xbf{}", false);
        row("null byte after the value", QByteArray("{}\0x", 4), false);
        row("empty", "", false);
        row("only spaces", "  ", false);
        row("trailing comma", "[1,]", false);
        row("trailing comma in an object", R"({"a":1,})", false);
        row("missing colon", R"({"a" 1})", false);
        row("two values", "1 2", false);
        row("comment", "[1]//", false);
        row("member met twice", R"({"a":1,"a":2})", true);
        row("empty containers", R"({"a":{},"b":[],"c":[{}]})", true);
    }
    void texts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readHere);
        const kvjson::ScanEnd end = checkedScan(text);
        QCOMPARE(end == kvjson::ScanEnd::read, readHere);
    }

    // Nesting costs no call depth: far deeper than any stack would take.
    void deepNestingWithoutRecursion()
    {
        const int depth = 1'000'000;
        const QByteArray text = QByteArray(depth, '[') + QByteArray(depth, ']');
        ScanRecorder recorder;
        QCOMPARE(kvjson::scan(QByteArrayView(text), recorder), kvjson::ScanEnd::read);
        QCOMPARE(recorder.events.count('['), depth);
        const QByteArray unclosed = QByteArray(depth, '[');
        ScanRecorder stopped;
        QCOMPARE(kvjson::scan(QByteArrayView(unclosed), stopped), kvjson::ScanEnd::unsure);
    }
};

KORVANE_TEST(TestJsonScan)
#include "test_json_scan.moc"
