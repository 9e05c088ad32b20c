/*
 * Pins down the helpers that turn numbers, job states and modes into Japanese text, and those that
 * work out graph points, turn lists and question lists. Most slots are driven by tables whose
 * cells are short texts, with small converters in between that make optional values from them and
 * flatten lists into one comparable string. The remaining slots build their values by hand where a
 * table would hide the relation between input and result. The list helpers return a new list, and
 * the tests compare both the returned list and, for added turns, the one passed in.
 */
#include "support/test_registry.h"
#include "util/ai/ai_logic_320.h"
#include "util/json/json.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ai_logic_320;

namespace {

// "none" reads as no value, anything else as a real.
std::optional<double> logicValue(const QString& text)
{
    return text == u"none" ? std::nullopt : std::optional(text.toDouble());
}

// Coordinates are written in QString::arg's short form of six significant digits, which hides tiny
// binary errors such as those from 1 - 0.6.
QString logicPoints(const QList<QPointF>& points)
{
    QStringList out;
    for (const QPointF& p : points)
        out << u"(%1,%2)"_s.arg(p.x()).arg(p.y());
    return out.join(u' ');
}

QString logicInts(const QList<int>& list)
{
    QStringList out;
    for (const int v : list)
        out << QString::number(v);
    return out.join(u',');
}

}  // namespace

class TestAiLogic320 : public QObject {
    Q_OBJECT
private slots:
    // The number texts; U+FF0D for no value, U+2212 for minus, U+FF05 for percent.
    void numbers_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("pct") << "pct" << "0.534" << u"53％"_s;
        QTest::newRow("pct none") << "pct" << "none" << u"－"_s;
        QTest::newRow("pct half up") << "pct" << "0.005" << u"1％"_s;
        QTest::newRow("pct below half") << "pct" << "0.0049" << u"0％"_s;
        // 1.005 * 100 is 100.49999999999999 in binary, so plain rounding would give 100; the
        // expected 101 follows the decimal value as written.
        QTest::newRow("pct binary error of 1.005") << "pct" << "1.005" << u"101％"_s;
        // -0.1 percent rounds to zero, and the text must then carry no minus sign.
        QTest::newRow("pct tiny negative is 0") << "pct" << "-0.001" << u"0％"_s;
        QTest::newRow("pctDiff plus") << "pctDiff" << "0.034" << u"+3％"_s;
        // The sign is chosen from the rounded number: -0.4 becomes 0 without a sign, while -0.6 in
        // the next row becomes −1.
        QTest::newRow("pctDiff -0.004") << "pctDiff" << "-0.004" << u"0％"_s;
        QTest::newRow("pctDiff -0.006") << "pctDiff" << "-0.006" << u"−1％"_s;
        // -0.5 goes to −1. Rounding halves toward plus infinity would give 0 here.
        QTest::newRow("pctDiff half away from zero") << "pctDiff" << "-0.005" << u"−1％"_s;
        // 0.145 * 100 comes out just under 14.5 in binary, the same trap as with 1.005 above.
        QTest::newRow("pctDiff binary error of 0.145") << "pctDiff" << "0.145" << u"+15％"_s;
        QTest::newRow("pctDiff none") << "pctDiff" << "none" << u"－"_s;
        QTest::newRow("moku 1.25") << "moku" << "1.25" << u"+1.3目"_s;
        // -0.04 rounds to zero tenths, which loses the sign but keeps the decimal place.
        QTest::newRow("moku -0.04") << "moku" << "-0.04" << u"0.0目"_s;
        QTest::newRow("moku 0.05") << "moku" << "0.05" << u"+0.1目"_s;
        QTest::newRow("moku -0.05") << "moku" << "-0.05" << u"−0.1目"_s;
        QTest::newRow("moku 12") << "moku" << "12" << u"+12.0目"_s;
        // The double nearest to 1.45 lies slightly below it, so formatting it directly with one
        // decimal would give 1.4.
        QTest::newRow("moku binary error of 1.45") << "moku" << "1.45" << u"+1.5目"_s;
        QTest::newRow("moku -2.35") << "moku" << "-2.35" << u"−2.4目"_s;
        QTest::newRow("moku none") << "moku" << "none" << u"－"_s;
        // Negative seconds are held at zero.
        QTest::newRow("clock -3") << "clock" << "-3" << u"0:00"_s;
        QTest::newRow("clock 5") << "clock" << "5" << u"0:05"_s;
        QTest::newRow("clock 59") << "clock" << "59" << u"0:59"_s;
        QTest::newRow("clock 750") << "clock" << "750" << u"12:30"_s;
        // Minutes don't carry over into hours: 4500 / 60 is 75, so the text is 75:00.
        QTest::newRow("clock 4500") << "clock" << "4500" << u"75:00"_s;
        QTest::newRow("fee") << "fee" << "1200" << u"税込1200円"_s;
        QTest::newRow("no fee") << "fee" << "0" << u"お代なし"_s;
        QTest::newRow("negative fee") << "fee" << "-5" << u"お代なし"_s;
    }
    void numbers()
    {
        QFETCH(QString, function);
        QFETCH(QString, value);
        QFETCH(QString, text);
        const std::optional<double> v = logicValue(value);
        QString got;
        // The last branch takes whatever is not named before it, so a new function name in the
        // table needs its own branch here. Clock and fee rows must hold a number, since both
        // dereference the optional.
        if (function == u"pct")
            got = kvAiPct(v);
        else if (function == u"pctDiff")
            got = kvAiPctDiff(v);
        else if (function == u"moku")
            got = kvAiMoku(v);
        else if (function == u"clock")
            got = kvAiClock(qint64(*v));
        else
            got = kvAiFeeText(qint64(*v));
        QCOMPARE(got, text);
    }

    void texts()
    {
        // -3.1 percent rounds to −3, and 1.25 has 12.5 tenths, which round up to 1.3.
        QCOMPARE(kvAiVsActual(-0.031, 1.25), u"実戦より −3％・+1.3目"_s);
        QCOMPARE(kvAiVsActual(std::nullopt, std::nullopt), u"実戦より －・－"_s);
        KvAiMode mode;
        mode.name = u"じっくり"_s;
        mode.minutes = 20;
        mode.fee = 550;
        QCOMPARE(kvAiModeLine(mode), u"じっくり（AI 20分・税込550円）"_s);
        mode.fee = 0;
        QCOMPARE(kvAiModeLine(mode), u"じっくり（AI 20分・お代なし）"_s);
        QCOMPARE(kvAiColorName(u"W"_s), u"白"_s);
        QCOMPARE(kvAiColorName(u"B"_s), u"黒"_s);
        // Only the capital W means white; a lower-case w falls to black like other text.
        QCOMPARE(kvAiColorName(u"w"_s), u"黒"_s);
        QCOMPARE(kvAiKindOfRoom(7), u"mail"_s);
        QCOMPARE(kvAiKindOfRoom(6), u"net"_s);
    }

    void status_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("left");  // -1: none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("queued") << "queued" << -1 << "" << u"お待ちください"_s;
        QTest::newRow("preparing") << "preparing" << -1 << "" << u"AIを準備しています"_s;
        QTest::newRow("running") << "running" << -1 << "" << u"AIが読んでいます"_s;
        QTest::newRow("running with time left") << "running" << 95 << "" << u"AIが読んでいます（残り 1:35）"_s;
        // Zero seconds left is a known time and is shown, unlike a time that was not given.
        QTest::newRow("running, 0 left") << "running" << 0 << "" << u"AIが読んでいます（残り 0:00）"_s;
        QTest::newRow("done") << "done" << -1 << "" << u"読み終えました"_s;
        // A reason sent with the failure replaces the standard sentence, including its note on the
        // fee.
        QTest::newRow("failed with a reason") << "failed" << -1 << u"混み合っています"_s << u"混み合っています"_s;
        QTest::newRow("failed without") << "failed" << -1 << "" << u"読めませんでした（お代はいただきません）"_s;
        QTest::newRow("another status as it is") << "held" << -1 << "" << u"held"_s;
        QTest::newRow("no status") << "" << -1 << "" << QString();
    }
    void status()
    {
        QFETCH(QString, status);
        QFETCH(int, left);
        QFETCH(QString, error);
        QFETCH(QString, text);
        KvAiJobBrief job;
        job.status = status;
        job.error = error;
        // The row's -1 leaves leftSec unset, so the text without a time is tested and not a
        // negative clock.
        if (left >= 0)
            job.leftSec = left;
        QCOMPARE(kvAiStatusText(job), text);
    }

    // x is the index divided by the count less one, so a single value has no scale and gives no
    // points. Side W sees 1 - wr.
    void graphPoints_data()
    {
        QTest::addColumn<QString>("wr");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("points");
        QTest::newRow("one value gives none") << "[0.5]" << "B" << "";
        // Three entries put the x values at 0, 0.5 and 1. The null in the middle is left out, but
        // the last point stays at 1 instead of moving up. For white, 0.4 and 0.6 become 0.6 and
        // 0.4.
        QTest::newRow("a gap keeps the others' x") << "[0.4,null,0.6]" << "W" << "(0,0.6) (1,0.4)";
        QTest::newRow("black") << "[0.4,0.5,0.75]" << "B" << "(0,0.4) (0.5,0.5) (1,0.75)";
        QTest::newRow("empty") << "[]" << "B" << "";
    }
    void graphPoints()
    {
        QFETCH(QString, wr);
        QFETCH(QString, side);
        QFETCH(QString, points);
        const KvAiResult r = KvAiResult::fromJson(Json{{"graph", {{"wr", kvjson::parse(wr)}}}});
        QCOMPARE(logicPoints(kvAiGraphPoints(r, side)), points);
    }

    // x is a fraction of the graph's width; the turn is x * n rounded and kept within 0..n. For n
    // = 10, 0.45 gives 4.5 and so 5.
    void graphTurn_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("turn");
        QTest::newRow("no positions") << 0 << 0.5 << 0;
        QTest::newRow("beyond the end") << 100 << 1.2 << 100;
        QTest::newRow("before the start") << 100 << -0.3 << 0;
        QTest::newRow("half rounds up") << 10 << 0.45 << 5;
        QTest::newRow("middle") << 120 << 0.5 << 60;
        // Comparisons with NaN are false, so it can slip through a clamp, and converting it to int
        // is undefined; it needs its own answer of 0.
        QTest::newRow("not a number") << 10 << std::nan("") << 0;
    }
    void graphTurn()
    {
        QFETCH(int, n);
        QFETCH(double, x);
        QFETCH(int, turn);
        QCOMPARE(kvAiGraphTurn(n, x), turn);
    }

    // A turn is added only if it lies in 0..n-1, is not in the list yet and the list holds fewer
    // than max. Otherwise the list comes back as it was.
    void turns_data()
    {
        QTest::addColumn<QList<int>>("turns");
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("after");
        QTest::newRow("added in order") << QList<int>{3, 12} << 7 << 5 << 120 << "3,7,12";
        // With n = 120 the last valid turn is 119, so 120 itself is refused.
        QTest::newRow("t equal to n") << QList<int>{3, 12} << 120 << 5 << 120 << "3,12";
        QTest::newRow("negative t") << QList<int>{3} << -1 << 5 << 120 << "3";
        QTest::newRow("already in") << QList<int>{3, 12} << 12 << 5 << 120 << "3,12";
        QTest::newRow("full") << QList<int>{1, 2, 3, 4, 5} << 9 << 5 << 120 << "1,2,3,4,5";
        QTest::newRow("first") << QList<int>{} << 0 << 5 << 1 << "0";
    }
    void turns()
    {
        QFETCH(QList<int>, turns);
        QFETCH(int, t);
        QFETCH(int, max);
        QFETCH(int, n);
        QFETCH(QString, after);
        // Copied before the call, so that the comparison below can show the caller's list was left
        // alone.
        const QList<int> before = turns;
        QCOMPARE(logicInts(kvAiAddTurn(turns, t, max, n)), after);
        QCOMPARE(turns, before);
        // Both 4s go, not just the first one found.
        QCOMPARE(logicInts(kvAiRemoveTurn(QList<int>{4, 7, 4, 9}, 4)), u"7,9"_s);
    }

    // A stage is empty when its start lies after its end: 120 to 100 is empty, 100 to 100 still
    // holds one position. No stage at all doesn't count as empty.
    void stages()
    {
        QVERIFY(kvAiStageEmpty(std::pair{120, 100}));
        QVERIFY(!kvAiStageEmpty(std::pair{100, 100}));
        QVERIFY(!kvAiStageEmpty(std::pair{1, 40}));
        QVERIFY(!kvAiStageEmpty(std::nullopt));
    }

    // A question's place is made of its first three values, and the point is its content. The
    // limit only matters for a draft whose place is not in the list yet.
    void questions()
    {
        // The first value differs for each draft (0, 10, 20, 30, 40), which gives five separate
        // places and fills the list up to the limit.
        QList<KvAiQDraft> five;
        for (int i = 0; i < 5; ++i)
            five << KvAiQDraft{10 * i, -1, 0, QPoint(i, i)};
        // A sixth at a new place is refused with the limit for 5.
        const auto [refused, limit] = kvAiAddQuestion(five, KvAiQDraft{99, 0, 1, QPoint(1, 1)}, 5);
        QCOMPARE(refused, five);
        QCOMPARE(limit, std::optional(u"質問は、1回に5問まででございます。"_s));
        // A draft at the third's place replaces it there, never reporting the limit.
        const KvAiQDraft newer{20, -1, 0, QPoint(8, 8)};
        const auto [replaced, none] = kvAiAddQuestion(five, newer, 5);
        QVERIFY(!none);
        QCOMPARE(replaced.size(), 5);
        QCOMPARE(replaced[2], newer);
        // The neighbour is compared too, to show that the replacement took the third slot and did
        // not shift the rest.
        QCOMPARE(replaced[3], five[3]);
        // Below the limit a new place is appended.
        const auto [added, nothing] = kvAiAddQuestion(five.mid(0, 2), KvAiQDraft{20, 1, 2, QPoint(3, 4)}, 5);
        QVERIFY(!nothing);
        QCOMPARE(added.size(), 3);
        QCOMPARE(added.last().line, 1);
    }
};

KORVANE_TEST(TestAiLogic320)
#include "test_ai_logic_320.moc"
