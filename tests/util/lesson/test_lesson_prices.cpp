/*
 * Checks the yen arithmetic behind lesson prices and the Japanese sentences that present it. Data
 * rows feed fees, minutes and a comment choice through lessonPrice and reserveBreakdownText, so
 * the number and the wording are tested on the same input. The move rows pass a slot and a
 * reservation as JSON, and expect the kept minutes, the new total and the extra to charge. QTest
 * runs each slot ending in _data before its namesake, which then runs once per row, so the column
 * names and types in the two must match.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_prices.h"

#include <QTest>

#include <limits>

using namespace lesson_logic_227;

namespace {

using LessonOptInt = std::optional<qint64>;
// Upper end of the money range. Sums that would pass it are expected to stop here and not wrap
// round to a negative price.
constexpr qint64 kPricesMax = std::numeric_limits<qint64>::max();

Json priceRow(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestLessonPrices : public QObject {
    Q_OBJECT
private slots:
    // The qint64(...) wrappers are needed: QTest checks the type of each cell against its column,
    // and a bare literal such as 1650 is an int, which it rejects for a qint64 column.
    void breakdown_data()
    {
        QTest::addColumn<qint64>("base");
        QTest::addColumn<LessonOptInt>("comment");
        QTest::addColumn<qint64>("per10");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("withComment");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("text");
        // Only whole tens of minutes are charged: 30 / 10 = 3, so 1650 + 550 + 330 × 3 = 3190.
        QTest::newRow("with comment") << qint64(1650) << LessonOptInt(550) << qint64(330) << qint64(30) << true
                                      << qint64(3190)
                                      << QStringLiteral("基本料金 1,650円 ＋ 解説料 550円 ＋ 10分単価 330円 × 3（30分） ＝ 3,190円");
        // The slot still offers a comment for 550, but it was not chosen, so its fee leaves both
        // the sum and the sentence: 1650 + 990 = 2640.
        QTest::newRow("without comment") << qint64(1650) << LessonOptInt(550) << qint64(330) << qint64(30) << false
                                         << qint64(2640)
                                         << QStringLiteral("基本料金 1,650円 ＋ 10分単価 330円 × 3（30分） ＝ 2,640円");
        // The started ten is dropped, not rounded up: 35 minutes count as 3 tens and cost the same
        // as 30, while the text still shows the real 35.
        QTest::newRow("35 minutes are 3 tens") << qint64(1650) << LessonOptInt(550) << qint64(330) << qint64(35) << false
                                               << qint64(2640)
                                               << QStringLiteral("基本料金 1,650円 ＋ 10分単価 330円 × 3（35分） ＝ 2,640円");
        // A chosen comment without a fee adds 0, yet its term stays in the sentence as 0円. The
        // price is 1000 + 200 × 6 = 2200.
        QTest::newRow("comment chosen, none offered")
            << qint64(1000) << LessonOptInt() << qint64(200) << qint64(60) << true << qint64(2200)
            << QStringLiteral("基本料金 1,000円 ＋ 解説料 0円 ＋ 10分単価 200円 × 6（60分） ＝ 2,200円");
        // Both the product (the maximum × 6) and the additions pass the range here, so each step
        // has to saturate, not just the final sum.
        QTest::newRow("fees that would overflow saturate")
            << kPricesMax << LessonOptInt(kPricesMax) << kPricesMax << qint64(60) << true << kPricesMax
            << QStringLiteral("基本料金 9,223,372,036,854,775,807円 ＋ 解説料 9,223,372,036,854,775,807円 ＋ 10分単価 "
                              "9,223,372,036,854,775,807円 × 6（60分） ＝ 9,223,372,036,854,775,807円");
        // The lower end is held too: the minimum plus -1 × 6 stays at the minimum, where plain
        // arithmetic would overflow.
        QTest::newRow("a negative fee never wraps")
            << std::numeric_limits<qint64>::min() << LessonOptInt() << qint64(-1) << qint64(60) << false
            << std::numeric_limits<qint64>::min()
            << QStringLiteral("基本料金 -9,223,372,036,854,775,808円 ＋ 10分単価 -1円 × 6（60分） ＝ "
                              "-9,223,372,036,854,775,808円");
    }
    void breakdown()
    {
        QFETCH(qint64, base);
        QFETCH(LessonOptInt, comment);
        QFETCH(qint64, per10);
        QFETCH(qint64, minutes);
        QFETCH(bool, withComment);
        QFETCH(qint64, price);
        QFETCH(QString, text);
        QCOMPARE(lessonPrice(base, comment, per10, minutes, withComment), price);
        QCOMPARE(reserveBreakdownText(base, comment, per10, minutes, withComment), text);
    }

    void sample_data()
    {
        QTest::addColumn<LessonOptInt>("comment");
        QTest::addColumn<QString>("text");
        QTest::newRow("no comment offered") << LessonOptInt() << QStringLiteral("お代の目安（30分・解説なし）＝ 2,640円");
        QTest::newRow("comment offered")
            << LessonOptInt(550) << QStringLiteral("お代の目安（30分）＝ 解説なし 2,640円／解説あり 3,190円");
    }
    void sample()
    {
        QFETCH(LessonOptInt, comment);
        QFETCH(QString, text);
        // Same fees as in the breakdown rows: 1650 + 330 × 3 = 2640 without a comment and 3190
        // with the 550 added. When no comment is offered, one price is shown and the heading says
        // so.
        QCOMPARE(condSampleText(1650, 330, 30, comment), text);
    }

    void move_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("reservation");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("extra");
        // The kept time is the shorter of the two, 30 minutes, which would cost 1650 + 990 = 2640.
        // That is below the 3000 already agreed, so the total stays at 3000 and nothing is
        // refunded or charged.
        QTest::newRow("to a shorter slot")
            << QByteArray(R"({"minutes":30,"fee_base":1650,"fee_per_10min":330})")
            << QByteArray(R"({"minutes":60,"amount":3000,"with_comment":0})") << qint64(30) << qint64(3000)
            << qint64(0);
        // A longer slot does not lengthen the lesson: 30 minutes are kept. The comment carries
        // over at the new fee, so 2200 + 1100 + 440 × 3 = 4620, and 4620 - 2640 = 1980 extra. The
        // amount is given as text to show that digit strings are read as numbers.
        QTest::newRow("to a dearer slot")
            << QByteArray(R"({"minutes":60,"fee_base":2200,"fee_per_10min":440,"fee_comment":1100})")
            << QByteArray(R"({"minutes":30,"amount":"2640","with_comment":1})") << qint64(30) << qint64(4620)
            << qint64(1980);
        // A null comment fee counts as 0 even though the reservation has a comment: 1650 + 990 =
        // 2640, which is 640 above the 2000 agreed.
        QTest::newRow("comment kept, none offered")
            << QByteArray(R"({"minutes":60,"fee_base":1650,"fee_per_10min":330,"fee_comment":null})")
            << QByteArray(R"({"minutes":30,"amount":2000,"with_comment":1})") << qint64(30) << qint64(2640)
            << qint64(640);
        QTest::newRow("wild fees saturate")
            << QByteArray(R"({"minutes":60,"fee_base":9223372036854775807,"fee_per_10min":9223372036854775807})")
            << QByteArray(R"({"minutes":60,"amount":5000})") << qint64(60) << kPricesMax << kPricesMax - 5000;
        // Subtracting the negative amount would overflow, so the extra stops at the maximum. The
        // total expected is the amount plus that capped extra, which comes to 0 and not to the
        // slot's own price.
        QTest::newRow("a negative amount saturates the total")
            << QByteArray(R"({"minutes":60,"fee_base":9223372036854775807})")
            << QByteArray(R"({"minutes":60,"amount":-9223372036854775807})") << qint64(60)
            << kPricesMax - 9223372036854775807 << kPricesMax;
    }
    void move()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, reservation);
        QFETCH(qint64, kept);
        QFETCH(qint64, total);
        QFETCH(qint64, extra);
        QCOMPARE(lessonKeepMinutes(priceRow(slot), priceRow(reservation)), kept);
        const LessonMoveAmount moved = lessonMoveAmount(priceRow(slot), priceRow(reservation));
        QCOMPARE(moved.total, total);
        QCOMPARE(moved.extra, extra);
    }

    // The functions under test are called here while the rows are built, so moveTexts only has to
    // compare two strings.
    void moveTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extra") << lessonMoveDiffText(0)
                                  << QStringLiteral("追加のご負担はございません（お代は元のままでございます）。");
        QTest::newRow("extra") << lessonMoveDiffText(1980)
                               << QStringLiteral("この指導枠はお代が上がります＝差額 1,980円 を追加でお引き落としいたします。");
        QTest::newRow("shrinks") << lessonMoveShrinkText(60, 30)
                                 << QStringLiteral("この指導枠の最大は30分ですので、持時間は60分 → 30分になります（お代は元のままでございます）。");
        // An empty text means that the time does not shrink. An equal or longer slot gives it, and
        // so does a maximum of 0, which stands for no limit and not for a lesson of no length.
        QTest::newRow("as long") << lessonMoveShrinkText(60, 60) << QString();
        QTest::newRow("longer") << lessonMoveShrinkText(30, 60) << QString();
        QTest::newRow("no maximum") << lessonMoveShrinkText(60, 0) << QString();
    }
    void moveTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

// The .moc include after this line has to stay below the class: Q_OBJECT in a .cpp file needs
// moc's output compiled into that same file.
KORVANE_TEST(TestLessonPrices)
#include "test_lesson_prices.moc"
