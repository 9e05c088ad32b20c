/*
 * Checks how a live message is read and how its rate and lead become text and widths. Each slot
 * ending in _data fills a table, and Qt Test then runs the slot of the same name once per row.
 * JSON text goes through the parser and the reader into one line of text, while the display
 * functions get plain numbers and need no message. The rows state the limits the code has to keep:
 * which types are refused, where numbers are clamped and which way halves round.
 */
#include "support/test_registry.h"
#include "util/ai/ai_live_321.h"
#include "util/json/json.h"

#include <QTest>

#include <climits>

using namespace Qt::StringLiterals;
using namespace ai_live_321;

// What a reader made of a message, in one line: "none", "off" or m / rate / lead.
namespace {

// The off flag is looked at before the numbers, so a message that is off shows none of them.
QString liveLine(const std::optional<AiLive>& live)
{
    if (!live)
        return u"none"_s;
    if (live->off)
        return u"off"_s;
    // QString::arg writes a double in its short form, so a rate of 1.0 appears as 1. A missing
    // lead becomes a dash, which keeps it apart from a lead of 0.
    return u"%1 %2 %3"_s.arg(live->m).arg(live->winRate).arg(live->lead ? QString::number(*live->lead) : u"-"_s);
}

}  // namespace

// Q_OBJECT in a .cpp file needs the matching .moc include at the end, otherwise the class has no
// meta-object code to link with.
class TestAiLive321 : public QObject {
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("read");
        QTest::newRow("even") << uR"({"type":"ai_live","m":120,"wr":0.5})"_s << u"120 0.5 -"_s;
        // The rate is clamped to 0..1, so 1.3 reads as 1; the lead is taken as it is.
        QTest::newRow("rate above 1 and a lead") << uR"({"m":80,"wr":1.3,"lead":25})"_s << u"80 1 25"_s;
        QTest::newRow("rate below 0") << uR"({"m":3,"wr":-0.2,"lead":-1.5})"_s << u"3 0 -1.5"_s;
        QTest::newRow("real m cut toward zero") << uR"({"m":80.9,"wr":0.25})"_s << u"80 0.25 -"_s;
        // 1e300 can't be held by an int and a plain cast of it would be undefined, so the reader
        // has to limit the value first.
        QTest::newRow("huge m saturates") << uR"({"m":1e300,"wr":0.5})"_s << u"%1 0.5 -"_s.arg(INT_MAX);
        // This number fits 64 bits but not 32; simple narrowing would keep the low bits and give
        // an unrelated count.
        QTest::newRow("huge integer m saturates") << uR"({"m":99999999999,"wr":0.5})"_s << u"%1 0.5 -"_s.arg(INT_MAX);
        QTest::newRow("lead as text ignored") << uR"({"m":5,"wr":0.5,"lead":"3"})"_s << u"5 0.5 -"_s;
        // An optional lead of the wrong type is merely dropped, but m and wr are required as JSON
        // numbers, so here the whole message is refused.
        QTest::newRow("m as text") << uR"({"m":"80","wr":0.5})"_s << u"none"_s;
        QTest::newRow("wr as text") << uR"({"m":80,"wr":"0.5"})"_s << u"none"_s;
        QTest::newRow("wr missing") << uR"({"m":80})"_s << u"none"_s;
        QTest::newRow("m as bool") << uR"({"m":true,"wr":0.5})"_s << u"none"_s;
        QTest::newRow("off") << uR"({"m":80,"wr":0.5,"off":true})"_s << u"off"_s;
        QTest::newRow("off false is read") << uR"({"m":80,"wr":0.5,"off":false})"_s << u"80 0.5 -"_s;
        QTest::newRow("off as text is not off") << uR"({"m":80,"wr":0.5,"off":"true"})"_s << u"80 0.5 -"_s;
        QTest::newRow("not an object") << u"[1,2]"_s << u"none"_s;
    }
    void reading()
    {
        QFETCH(QString, message);
        QFETCH(QString, read);
        QCOMPARE(liveLine(AiLive::fromJson(kvjson::parse(message))), read);
    }

    void offConstant()
    {
        QCOMPARE(AiLive::kOff.m, 0);
        QCOMPARE(AiLive::kOff.winRate, 0.5);
        QVERIFY(!AiLive::kOff.lead);
        QVERIFY(AiLive::kOff.off);
    }

    void rates_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("blackFlex");
        QTest::newRow("even") << 0.5 << u"黒 50％　白 50％"_s << 500;
        QTest::newRow("all black") << 1.0 << u"黒 100％　白 0％"_s << 999;
        QTest::newRow("all white") << 0.0 << u"黒 0％　白 100％"_s << 1;
        // 0.0004 is 0.4 thousandths and would round to 0; the width is held within 1..999, so
        // neither side vanishes.
        QTest::newRow("tiny black") << 0.0004 << u"黒 0％　白 100％"_s << 1;
        QTest::newRow("half percent up") << 0.005 << u"黒 1％　白 99％"_s << 5;
        // 12.5 thousandths round up to 13, while 1.25 percent rounds to 1.
        QTest::newRow("half thousandth up") << 0.0125 << u"黒 1％　白 99％"_s << 13;
        QTest::newRow("nearly all") << 0.9996 << u"黒 100％　白 0％"_s << 999;
    }
    void rates()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QFETCH(int, blackFlex);
        QCOMPARE(aiLiveRateText(rate), text);
        // White has to be the rest up to 100. At 0.005, rounding 0.5 and 99.5 separately would
        // give 1 and 100, a sum of 101.
        QCOMPARE(aiLiveBlackPct(rate) + aiLiveWhitePct(rate), 100);
        QCOMPARE(aiLiveBlackFlex(rate), blackFlex);
        QCOMPARE(aiLiveWhiteFlex(rate), 1000 - blackFlex);
    }

    void leads_data()
    {
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << u"none"_s << QString();
        QTest::newRow("zero") << u"0"_s << u"ほぼ互角"_s;
        // The nearest half to 0.49 is 0.5, yet the even text is expected, so the limit applies to
        // the lead before rounding.
        QTest::newRow("just under half") << u"0.49"_s << u"ほぼ互角"_s;
        QTest::newRow("white just under half") << u"-0.49"_s << u"ほぼ互角"_s;
        QTest::newRow("half") << u"0.5"_s << u"黒 約0.5目リード"_s;
        QTest::newRow("white 0.6") << u"-0.6"_s << u"白 約0.5目リード"_s;
        QTest::newRow("white 2.74") << u"-2.74"_s << u"白 約2.5目リード"_s;
        // Leads round to the nearest half by size, and the sign only picks the colour: 2.75
        // doubled is 5.5, rounds to 6 and gives 3, where 2.74 gives 5.48, 5 and 2.5.
        QTest::newRow("white 2.75") << u"-2.75"_s << u"白 約3目リード"_s;
        QTest::newRow("3.2 whole") << u"3.2"_s << u"黒 約3目リード"_s;
        QTest::newRow("3.3 half") << u"3.3"_s << u"黒 約3.5目リード"_s;
        QTest::newRow("25") << u"25"_s << u"黒 約25目リード"_s;
    }
    void leads()
    {
        QFETCH(QString, lead);
        QFETCH(QString, text);
        QCOMPARE(aiLiveLeadText(lead == u"none" ? std::nullopt : std::optional(lead.toDouble())), text);
    }

    void note()
    {
        AiLive live;
        live.m = 120;
        QCOMPARE(aiLiveNoteText(live), u"AI の判定（参考）・120手目"_s);
    }
};

KORVANE_TEST(TestAiLive321)
#include "test_ai_live_321.moc"
