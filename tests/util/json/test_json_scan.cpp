#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/json/json_scan.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Every event a reader hands over, as one line each (strings and keys byte for byte, reals
// by their bits), up to `limit` events, after which it stops the reading.
class ScanRecorder : public kvjson::ScanHandler {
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

protected:
    bool add(const QByteArray& event)
    {
        events += event + '\n';
        return ++_count < _limit;
    }
    int _limit;
    int _count = 0;
};

// Knows the entries of the first list or object up to `known` code units; events as short
// signs.
class KnowingRecorder final : public ScanRecorder {
public:
    explicit KnowingRecorder(int known) : _known(known) {}
    QByteArray signs;
    QList<qsizetype> ends;
    bool string(string_t& v) override { return sign("s" + QByteArray::fromStdString(v)); }
    bool number_unsigned(number_unsigned_t v) override { return sign("u" + QByteArray::number(quint64(v))); }
    bool start_object(std::size_t) override { return sign("{"); }
    bool end_object() override { return sign("}"); }
    bool start_array(std::size_t) override { return sign("["); }
    bool end_array() override { return sign("]"); }
    bool key(string_t& k) override { return sign("k" + QByteArray::fromStdString(k).toHex()); }
    Entries entries(QStringView, bool) override
    {
        const bool first = !_started;
        _started = true;
        return first ? Entries{_known, true} : Entries{};
    }
    void entryEnd(qsizetype at) override { ends.append(at); }

private:
    bool sign(const QByteArray& s)
    {
        signs += s;
        return true;
    }
    int _known;
    bool _started = false;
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

// The reading of `steps` to its end, a few code units a step.
kvjson::ScanEnd readInSteps(kvjson::ScanSteps& steps, QRandomGenerator& rng)
{
    for (;;)
        if (const std::optional<kvjson::ScanEnd> end = steps.step(rng.bounded(1, 24)))
            return *end;
}

// Holds the promise: the reading ends as the library's on the text's UTF-8, after the same
// events: read to the end when the library reads the text, stopped at the same event when
// the handler stops it, broken where the library finds the text broken; a text without
// UTF-8 (a lone surrogate) is never read. Read in steps of a few code units, in UTF-16 and
// in its UTF-8 (when it has one), it ends the same, after the same events. Answers the
// outcome.
kvjson::ScanEnd checkedScan(const QString& text, int limit = std::numeric_limits<int>::max())
{
    ScanRecorder recorder(limit);
    const kvjson::ScanEnd end = kvjson::scan(text, recorder);
    QRandomGenerator rng(uint(qHash(text)));
    ScanRecorder inSteps(limit);
    kvjson::ScanSteps steps(text, inSteps);
    const kvjson::ScanEnd stepped = readInSteps(steps, rng);
    [&] {
        QCOMPARE(stepped, end);
        QCOMPARE(inSteps.events, recorder.events);
    }();
    if (!QStringView(text).isValidUtf16()) {
        [&] { QVERIFY(end != kvjson::ScanEnd::read); }();
        return end;
    }
    const QByteArray utf8 = text.toUtf8();
    ScanRecorder inUtf8(limit);
    kvjson::ScanSteps bytes(QByteArrayView(utf8), inUtf8);
    const kvjson::ScanEnd read = readInSteps(bytes, rng);
    [&] {
        QCOMPARE(read, end);
        QCOMPARE(inUtf8.events, recorder.events);
    }();
    const LibraryReading library = libraryReading(utf8, limit);
    // The library tells where it finds the text broken.
    const QByteArray events = recorder.events + (end == kvjson::ScanEnd::broken ? "error\n" : "");
    if (events != library.events || library.read != (end == kvjson::ScanEnd::read))
        qWarning() << "differs on" << text.left(300) << "\nscan:" << events.left(600)
                   << "\nlibrary:" << library.events.left(600);
    [&] {
        QCOMPARE(events, library.events);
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

// A text with a few random characters changed, removed or put in, lone surrogates among
// them.
QString scanMutated(QRandomGenerator& rng, QString text)
{
    static const char16_t alphabet[] = u"{}[]\":,\\/ \t\n\r0123456789-+.eEtrufalsn\x01\x7f\x80\xe9\x78c1\xfeff\xd83c\xdfb2\xfffd";
    const auto pick = [&] { return QChar(alphabet[rng.bounded(int(std::size(alphabet)) - 1)]); };
    for (int n = rng.bounded(1, 4); n > 0 && !text.isEmpty(); --n) {
        const int at = rng.bounded(int(text.size()));
        switch (rng.bounded(3)) {
        case 0:
            text[at] = pick();
            break;
        case 1:
            text.remove(at, 1);
            break;
        default:
            text.insert(at, pick());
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
            const QString text = QString::fromUtf8(scanText(rng, scanValue(rng, 4)));
            if (checkedScan(text) == kvjson::ScanEnd::read)
                ++read;
            if (QTest::currentTestFailed())
                return;
        }
        // Numbers beyond 64 bits and at the ends of the double range among them.
        QCOMPARE(read, rounds);
    }

    // Broken texts: whatever is read to the end is JSON with the library's events.
    void brokenTextsAreNeverReadOtherwise()
    {
        QRandomGenerator rng(14122026);
        int read = 0;
        for (int round = 0; round < 4000; ++round) {
            const QString text = scanMutated(rng, QString::fromUtf8(scanText(rng, scanValue(rng, 3))));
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
            const QString text = QString::fromUtf8(scanText(rng, scanValue(rng, 4)));
            const int limit = rng.bounded(1, 12);
            checkedScan(text, limit);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");  // else broken
        const auto row = [](const char* name, const QString& text, bool read) { QTest::newRow(name) << text << read; };
        row("integers", u"[0,-0,7,-7,18446744073709551615,-9223372036854775808]"_s, true);
        row("beyond 64 bits", u"18446744073709551616"_s, true);
        row("below 64 bits", u"-9223372036854775809"_s, true);
        row("far beyond 64 bits", u"[123456789012345678901234567890,-1"_s + QString(300, u'0') + u"]"_s, true);
        row("an integer beyond the double range", u"1"_s + QString(309, u'0'), false);
        row("reals", u"[1.5,-0.0,1E5,1e+5,2.5e-3,0.1,1.7976931348623157e308,2.2250738585072014e-308]"_s, true);
        row("real beyond the range", u"1e400"_s, false);
        row("negative real beyond the range", u"-1.8e308"_s, false);
        row("real beyond the range by its digits", u"0.00"_s + QString(400, u'9') + u"e311"_s, false);
        row("real below the normal range", u"[5e-324,-1e-310,2.4703282292062328e-324]"_s, true);
        row("real that rounds to zero", u"[1e-400,-1e-400,2.4703282292062327e-324]"_s, true);
        row("real that rounds to zero by its digits", u"["_s + QString(400, u'1') + u"e-800]"_s, true);
        row("huge exponent", u"1e99999999999999999999"_s, false);
        row("tiny exponent", u"-1.5E-99999999999999999999"_s, true);
        row("zero with an exponent", u"0e-400"_s, true);
        row("zero with a huge exponent", u"[0e99999999999999999999,-0.0e400]"_s, true);
        row("leading zero", u"01"_s, false);
        row("bare point", u"1."_s, false);
        row("point first", u".5"_s, false);
        row("lone minus", u"-"_s, false);
        row("plus", u"+1"_s, false);
        row("escapes", u"[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"\\u0041\\u00e9\\u78c1\\ud83c\\udfb2\",\"\\u0000\"]"_s, true);
        row("escapes in capitals", u"\"\\u00E9\\uD83C\\uDFB2\""_s, true);
        row("escape of a lone high surrogate", u"\"\\ud83c\""_s, false);
        row("escape of a lone low surrogate", u"\"\\udfb2\""_s, false);
        row("high surrogate before a non-surrogate", u"\"\\ud83c\\u0041\""_s, false);
        row("unknown escape", u"\"\\x\""_s, false);
        row("short escape", u"\"\\u12\""_s, false);
        row("every width", u"\"碁\U0001F3B2©\uD7FF\U0010FFFF\u0080\u07FF\u0800\uFFFD\""_s, true);
        row("surrogate pair in a key", u"{\"\U0001F3B2\":1}"_s, true);
        row("lone high surrogate", u"\"a"_s + QChar(0xD83C) + u"\""_s, false);
        row("lone low surrogate", u"\"a"_s + QChar(0xDFB2) + u"b\""_s, false);
        row("high surrogate at the end", u"\""_s + QChar(0xD83C), false);
        row("cut string", u"\"abc"_s, false);
        row("control character", u"\"a\u0001\""_s, false);
        row("delete character", u"\"a\u007f\""_s, true);
        row("literals", u"[true,false,null]"_s, true);
        row("cut literal", u"tru"_s, false);
        row("spaces", u" \t\r\n{ \"a\" : [ 1 , 2 ] } \n"_s, true);
        row("byte-order mark", u"\uFEFF{}"_s, true);
        row("byte-order mark before spaces", u"\uFEFF \n[1]"_s, true);
        row("two byte-order marks", u"\uFEFF\uFEFF{}"_s, false);
        row("byte-order mark after a space", u" \uFEFF{}"_s, false);
        row("byte-order mark alone", u"\uFEFF"_s, false);
        row("null character after the value", u"{}"_s + QChar(0) + u"x"_s, true);
        row("null character after spaces", u"[1] "_s + QChar(0) + u"[] x\"a\":"_s, true);
        row("null character after a number", u"-12.5e3"_s + QChar(0), true);
        row("null character before the value", QString(QChar(0)) + u"[1]"_s, false);
        row("null character inside a list", u"[1"_s + QChar(0) + u"]"_s, false);
        row("empty", QString(), false);
        row("only spaces", u"  "_s, false);
        row("trailing comma", u"[1,]"_s, false);
        row("trailing comma in an object", uR"({"a":1,})"_s, false);
        row("missing colon", uR"({"a" 1})"_s, false);
        row("two values", u"1 2"_s, false);
        row("comment", u"[1]//"_s, false);
        row("member met twice", uR"({"a":1,"a":2})"_s, true);
        row("empty containers", uR"({"a":{},"b":[],"c":[{}]})"_s, true);
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const kvjson::ScanEnd end = checkedScan(text);
        QCOMPARE(end, read ? kvjson::ScanEnd::read : kvjson::ScanEnd::broken);
    }

    // A handler that knows the first entries of a list or members of an object is not
    // handed them: the reading goes on after them, and tells where each later one ends.
    void knownEntriesArePassedOver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("known");  // code units from the first entry
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<QList<qsizetype>>("ends");
        const QString list = uR"([ [1],"x" , {"b":[2]},3])"_s;
        QTest::newRow("list, none known") << list << 0 << QByteArray("[[u1]sx{k62[u2]}u3]")
                                          << QList<qsizetype>{3, 7, 19, 21};
        QTest::newRow("list, one known") << list << 3 << QByteArray("[sx{k62[u2]}u3]") << QList<qsizetype>{7, 19, 21};
        QTest::newRow("list, all but the last known") << list << 19 << QByteArray("[u3]") << QList<qsizetype>{21};
        QTest::newRow("list, all known") << list << 21 << QByteArray("[]") << QList<qsizetype>{};
        const QString object = uR"({"a":1, "b" : [2] ,"c":{"d":3}})"_s;
        QTest::newRow("object, none known") << object << 0 << QByteArray("{k61u1k62[u2]k63{k64u3}}")
                                            << QList<qsizetype>{5, 16, 29};
        QTest::newRow("object, one known") << object << 5 << QByteArray("{k62[u2]k63{k64u3}}")
                                           << QList<qsizetype>{16, 29};
        QTest::newRow("object, all known") << object << 29 << QByteArray("{}") << QList<qsizetype>{};
        QTest::newRow("beyond the text") << uR"([1])"_s << 9 << QByteArray("[u1]") << QList<qsizetype>{1};
    }
    void knownEntriesArePassedOver()
    {
        QFETCH(QString, text);
        QFETCH(int, known);
        QFETCH(QByteArray, events);
        QFETCH(QList<qsizetype>, ends);
        KnowingRecorder handler(known);
        QCOMPARE(kvjson::scan(text, handler), kvjson::ScanEnd::read);
        QCOMPARE(handler.signs, events);
        QCOMPARE(handler.ends, ends);
    }

    // Nesting costs no call depth: far deeper than any stack would take.
    void deepNestingWithoutRecursion()
    {
        const int depth = 1'000'000;
        const QString text = QString(depth, u'[') + QString(depth, u']');
        ScanRecorder recorder;
        QCOMPARE(kvjson::scan(text, recorder), kvjson::ScanEnd::read);
        QCOMPARE(recorder.events.count('['), depth);
        const QString unclosed = QString(depth, u'[');
        ScanRecorder stopped;
        QCOMPARE(kvjson::scan(unclosed, stopped), kvjson::ScanEnd::broken);
    }
};

KORVANE_TEST(TestJsonScan)
#include "test_json_scan.moc"
