/*
 * Tests for reading numbers out of loosely typed JSON, where a value may be a number, a text or a
 * boolean. The tables give a JSON text, whether a number is expected and which one, and the test
 * slots check the optional reader and the reader with a fallback on the same value. A run of
 * random texts then compares the integer and real readers with each other and with Qt. The last
 * table covers the dame count, which has the same kinds of input but ends in an int of zero or
 * more.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/text/dame_left_348.h"
#include "util/text/num_read.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A mistyped row would parse to a discarded value and could pass for a case that expects null. The
// assertion stops it in builds that have assertions on.
Json parsed(const QByteArray& text)
{
    const Json v = kvjson::parse(QByteArrayView(text));
    Q_ASSERT(!v.is_discarded());
    return v;
}

// A JSON text that is a string of `text`, so the rows can name the string itself.
QByteArray quoted(const char* text)
{
    // Dumping adds the quotes and escapes control characters, so a tab or newline in a row still
    // gives valid JSON.
    return kvjson::dumpBytes(Json(std::string(text)));
}

}  // namespace

class TestNumRead : public QObject {
    Q_OBJECT
private slots:
    void asIntOrNull_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("value");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();

        QTest::newRow("integer") << QByteArray("7") << true << qint64(7);
        QTest::newRow("negative integer") << QByteArray("-7") << true << qint64(-7);
        QTest::newRow("largest integer") << QByteArray("9223372036854775807") << true << max;
        QTest::newRow("smallest integer") << QByteArray("-9223372036854775808") << true << min;
        // This is 2^64 - 1, which the parser holds as unsigned. It must give null and not wrap
        // round to -1.
        QTest::newRow("unsigned beyond 63 bits") << QByteArray("18446744073709551615") << false << qint64(0);
        // Reals are cut toward zero, so -3.7 gives -3 where rounding down would give -4.
        QTest::newRow("real truncated") << QByteArray("3.7") << true << qint64(3);
        QTest::newRow("negative real truncated") << QByteArray("-3.7") << true << qint64(-3);
        QTest::newRow("real 6.0") << QByteArray("6.0") << true << qint64(6);
        // Converting a double outside the integer's range is undefined in C++, so the reader has
        // to test the range before it converts.
        QTest::newRow("real 1e300") << QByteArray("1e300") << false << qint64(0);
        QTest::newRow("real -1e300") << QByteArray("-1e300") << false << qint64(0);
        // The limits are not symmetric: 2^63 is one past the largest qint64 and is refused, while
        // -2^63 is the smallest and is accepted. The largest qint64 itself rounds to 2^63 as a
        // double, so a test of "at most max" done in doubles would let this row through.
        QTest::newRow("real 2^63") << QByteArray("9223372036854775808.0") << false << qint64(0);
        QTest::newRow("real -2^63") << QByteArray("-9223372036854775808.0") << true << min;
        QTest::newRow("text with blanks") << quoted(" 12 ") << true << qint64(12);
        QTest::newRow("text with tab and newline") << quoted("\t12\n") << true << qint64(12);
        // The escape takes exactly four hex digits, so the 7 is a digit of its own between two
        // ideographic spaces, which are trimmed.
        QTest::newRow("text with ideographic spaces") << quoted("\u30007\u3000") << true << qint64(7);
        // A text with a point or an exponent is read as a real and then cut, so "12.9" gives 12
        // and "-0.5" gives 0.
        QTest::newRow("text 12.9") << quoted("12.9") << true << qint64(12);
        QTest::newRow("text -0.5") << quoted("-0.5") << true << qint64(0);
        QTest::newRow("text 1e3") << quoted("1e3") << true << qint64(1000);
        QTest::newRow("text 1.5E2") << quoted("1.5E2") << true << qint64(150);
        QTest::newRow("text .5") << quoted(".5") << true << qint64(0);
        QTest::newRow("text 5.") << quoted("5.") << true << qint64(5);
        QTest::newRow("text +5") << quoted("+5") << true << qint64(5);
        // The integer reader takes hexadecimal, with the sign before the prefix: -0X1f is -(16 +
        // 15) = -31. The real reader refuses it.
        QTest::newRow("text 0x10") << quoted("0x10") << true << qint64(16);
        QTest::newRow("text -0X1f") << quoted("-0X1f") << true << qint64(-31);
        // As a double this would round to 2^63 and be refused, so integer syntax must be tried
        // before the reading as a real.
        QTest::newRow("text largest integer") << quoted("9223372036854775807") << true << max;
        QTest::newRow("text smallest integer") << quoted("-9223372036854775808") << true << min;
        // The digits alone are 2^63, which no qint64 holds, so the sign has to be taken into
        // account before the range is judged.
        QTest::newRow("text smallest hexadecimal") << quoted("-0x8000000000000000") << true << min;
        QTest::newRow("text 2^63") << quoted("9223372036854775808") << false << qint64(0);
        // Beyond the integer syntax a text is read as a real, rounded to the nearest double:
        // just below the smallest integer that rounds to -2^63 and saturates there, a little
        // further it is null.
        QTest::newRow("text one below the smallest integer") << quoted("-9223372036854775809") << true << min;
        // Just below -2^63 doubles lie 2048 apart. 1024 below is halfway and the tie goes to the
        // even neighbour, -2^63; 1025 below rounds to -2^63 - 2048, which is out of range.
        QTest::newRow("text 1024 below the smallest integer") << quoted("-9223372036854776832") << true << min;
        QTest::newRow("text 1025 below the smallest integer") << quoted("-9223372036854776833") << false << qint64(0);
        QTest::newRow("text of 20 digits") << quoted("99999999999999999999") << false << qint64(0);
        // There is no reading as a real for hexadecimal, so one that is too long is null.
        QTest::newRow("text hexadecimal beyond 64 bits") << quoted("0x1ffffffffffffffff") << false << qint64(0);
        // A real text that overflows is null, but one that underflows, such as 1e-400, is a good
        // zero.
        QTest::newRow("text 1e400") << quoted("1e400") << false << qint64(0);
        QTest::newRow("text -1e400") << quoted("-1e400") << false << qint64(0);
        QTest::newRow("text 1e-400") << quoted("1e-400") << true << qint64(0);
        // The exponent alone has 20 digits and fits no 64-bit integer; it must count as an
        // overflow and not wrap to some small power.
        QTest::newRow("text with a huge exponent") << quoted("1e99999999999999999999") << false << qint64(0);
        QTest::newRow("empty text") << quoted("") << false << qint64(0);
        QTest::newRow("blank text") << quoted("   ") << false << qint64(0);
        QTest::newRow("letters") << quoted("abc") << false << qint64(0);
        // These names are words here, though many number readers accept them.
        QTest::newRow("NaN") << quoted("NaN") << false << qint64(0);
        QTest::newRow("Infinity") << quoted("Infinity") << false << qint64(0);
        QTest::newRow("-Infinity") << quoted("-Infinity") << false << qint64(0);
        QTest::newRow("bare 0x") << quoted("0x") << false << qint64(0);
        QTest::newRow("exponent without digits") << quoted("1e") << false << qint64(0);
        QTest::newRow("a dot alone") << quoted(".") << false << qint64(0);
        // The whole text must be a number; a good start such as 12 is not kept.
        QTest::newRow("trailing letters") << quoted("12abc") << false << qint64(0);
        QTest::newRow("inner blank") << quoted("1 2") << false << qint64(0);
        // Ideographic spaces are trimmed, but full-width digits are not digits.
        QTest::newRow("full-width digits") << quoted("１２") << false << qint64(0);
        // Booleans read as 1 and 0 only as integers; the real reader gives null for them.
        QTest::newRow("true") << QByteArray("true") << true << qint64(1);
        QTest::newRow("false") << QByteArray("false") << true << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << false << qint64(0);
        QTest::newRow("map") << QByteArray(R"({"a":1})") << false << qint64(0);
    }
    void asIntOrNull()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(qint64, value);
        const Json v = parsed(json);
        const std::optional<qint64> n = num_read::asIntOrNull(v);
        QCOMPARE(n.has_value(), present);
        if (present)
            QCOMPARE(*n, value);
        // No row expects -99, so a result of -99 can only be the fallback.
        QCOMPARE(num_read::asIntOr(v, -99), present ? value : qint64(-99));
    }

    void asDoubleOrNull_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << QByteArray("5") << true << 5.0;
        QTest::newRow("negative integer") << QByteArray("-5") << true << -5.0;
        // The int reader refuses this value. As a real it is accepted, rounded to 2^64, as is the
        // literal it is compared with.
        QTest::newRow("largest unsigned") << QByteArray("18446744073709551615") << true << 18446744073709551615.0;
        QTest::newRow("real") << QByteArray("6.5") << true << 6.5;
        QTest::newRow("real 1e300") << QByteArray("1e300") << true << 1e300;
        QTest::newRow("text 6.5") << quoted("6.5") << true << 6.5;
        QTest::newRow("text with blanks") << quoted(" -2.25 ") << true << -2.25;
        QTest::newRow("text 1e3") << quoted("1e3") << true << 1000.0;
        QTest::newRow("text -.5") << quoted("-.5") << true << -0.5;
        QTest::newRow("text 1e-400") << quoted("1e-400") << true << 0.0;
        QTest::newRow("text 0x10") << quoted("0x10") << false << 0.0;
        QTest::newRow("text 1e400") << quoted("1e400") << false << 0.0;
        QTest::newRow("NaN") << quoted("NaN") << false << 0.0;
        QTest::newRow("Infinity") << quoted("Infinity") << false << 0.0;
        QTest::newRow("empty text") << quoted("") << false << 0.0;
        QTest::newRow("letters") << quoted("six") << false << 0.0;
        QTest::newRow("true") << QByteArray("true") << false << 0.0;
        QTest::newRow("false") << QByteArray("false") << false << 0.0;
        QTest::newRow("null") << QByteArray("null") << false << 0.0;
        QTest::newRow("list") << QByteArray("[6.5]") << false << 0.0;
        QTest::newRow("map") << QByteArray("{}") << false << 0.0;
    }
    void asDoubleOrNull()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(double, value);
        const Json v = parsed(json);
        const std::optional<double> d = num_read::asDoubleOrNull(v);
        QCOMPARE(d.has_value(), present);
        if (present)
            QCOMPARE(*d, value);
        QCOMPARE(num_read::asDoubleOr(v, 6.5), present ? value : 6.5);
    }

    // JSON texts cannot carry these; values built in the program can.
    void nonFiniteRealsReadAsNull_data()
    {
        QTest::addColumn<double>("real");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteRealsReadAsNull()
    {
        QFETCH(double, real);
        // NaN compares false with everything, so a check that only rejects values below or above
        // the limits would let it pass to the conversion.
        QVERIFY(!num_read::asIntOrNull(Json(real)).has_value());
        QVERIFY(!num_read::asDoubleOrNull(Json(real)).has_value());
    }

    // Random texts of number-like characters: no crash, and the two readers agree.
    void randomTextsAgree()
    {
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(20261028);
        const QString alphabet = QStringLiteral("0123456789+-.eExX afZ\t");
        const double twoTo53 = 9007199254740992.0;
        const double twoTo63 = 9223372036854775808.0;
        for (int round = 0; round < 5000; ++round) {
            QString text;
            // bounded(13) gives 0 to 12, so empty texts are tried too.
            const int length = random.bounded(13);
            for (int k = 0; k < length; ++k)
                text += alphabet[random.bounded(int(alphabet.size()))];
            const Json v(kvjson::fromQString(text));
            const std::optional<qint64> n = num_read::asIntOrNull(v);
            const std::optional<double> d = num_read::asDoubleOrNull(v);
            const QString trimmed = text.trimmed();
            if (d) {
                QVERIFY2(std::isfinite(*d), qPrintable(text));
                // Below 2^53 a double holds whole numbers exactly, so both readers must agree.
                // Above it only the range is checked: "9e18" is below 2^63 and may be an integer,
                // while "1e19" is beyond it, so null is right there.
                if (std::abs(*d) < twoTo53)
                    QVERIFY2(n && *n == qint64(std::trunc(*d)), qPrintable(text));
                else if (!n)
                    QVERIFY2(std::trunc(*d) >= twoTo63 || std::trunc(*d) < -twoTo63, qPrintable(text));
            } else if (n) {
                // An integer without a real can only come from hexadecimal, which the real reader
                // refuses.
                QVERIFY2(trimmed.contains(u'x', Qt::CaseInsensitive), qPrintable(text));
            }
            // Whatever Qt's own C-locale reader takes as a finite real, ours takes alike.
            bool ok = false;
            // The comparison goes one way: what Qt accepts must be accepted with the same value,
            // but the reader may take texts that Qt refuses.
            const double qt = QLocale::c().toDouble(trimmed, &ok);
            if (ok && std::isfinite(qt))
                QVERIFY2(d && *d == qt, qPrintable(text));
        }
    }

    void dameLeft_data()
    {
        QTest::addColumn<QByteArray>("endgame");
        QTest::addColumn<int>("dame");
        QTest::newRow("text 3") << QByteArray(R"({"dame_left":"3"})") << 3;
        QTest::newRow("integer 5") << QByteArray(R"({"dame_left":5})") << 5;
        QTest::newRow("real 5.9") << QByteArray(R"({"dame_left":5.9})") << 5;
        QTest::newRow("zero") << QByteArray(R"({"dame_left":0})") << 0;
        // A count cannot be negative, so -2 becomes 0.
        QTest::newRow("negative") << QByteArray(R"({"dame_left":-2})") << 0;
        QTest::newRow("null value") << QByteArray(R"({"dame_left":null})") << 0;
        QTest::newRow("letters") << QByteArray(R"({"dame_left":"abc"})") << 0;
        // 1e300 does not fit qint64, so it reads as null and gives 0. The next row, 99999999999,
        // fits qint64 but not int, so it is held at INT_MAX.
        QTest::newRow("huge real") << QByteArray(R"({"dame_left":1e300})") << 0;
        QTest::newRow("beyond int saturates") << QByteArray(R"({"dame_left":99999999999})") << INT_MAX;
        QTest::newRow("key missing") << QByteArray(R"({"other":3})") << 0;
        QTest::newRow("null map") << QByteArray("null") << 0;
        // The map inside the list is not searched: anything but a map gives 0.
        QTest::newRow("not a map") << QByteArray(R"([{"dame_left":3}])") << 0;
    }
    void dameLeft()
    {
        QFETCH(QByteArray, endgame);
        QFETCH(int, dame);
        QCOMPARE(dame_left_348::egDameLeft348(parsed(endgame)), dame);
    }
};

KORVANE_TEST(TestNumRead)
#include "test_num_read.moc"
