/*
 * Checks the values with which the reservation and add-slot dialogs open, and the red marking in
 * the notice to members. Rows written as JSON text pass through small helpers into the start
 * functions, and the resulting struct is flattened to one comma-separated text, so a single
 * comparison covers its fields. For both dialogs the tables pin an order of sources: the asked
 * conditions first, then the latest earlier row, then a fixed default. A value that is not among
 * the offered choices falls through to the next source.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_dialog_starts.h"
#include "util/lesson/lesson_pro_notice.h"

#include <QTest>

using namespace lesson_screen_227;

namespace {

using StartsOptInt = std::optional<qint64>;
using StartsInts = QList<qint64>;

Json dialogStartsRow(const QByteArray& text)
{
    // An empty text stands for a row that is not there and gives a default Json, because the
    // parser would not accept it as a document.
    return text.isEmpty() ? Json() : kvjson::parse(QByteArrayView(text));
}

std::optional<Json> dialogStartsCond(const QByteArray& text)
{
    // Keeps "no conditions at all" apart from conditions that lack some keys; the start functions
    // take the two as different inputs.
    return text.isEmpty() ? std::nullopt : std::optional<Json>(dialogStartsRow(text));
}

QList<Json> dialogStartsRows(const QByteArray& text)
{
    QList<Json> rows;
    // The parsed list is a temporary, but the range-for holds it until the loop ends, so the rows
    // can be copied out one by one.
    for (const Json& row : kvjson::parse(QByteArrayView(text)))
        rows.append(row);
    return rows;
}

// The values as "minutes,comment,allowed,chosen,stones,total".
QString reserveValuesText(const LessonReserveValues& v)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(v.minutes)
        .arg(v.withComment ? 1 : 0)
        .arg(v.handiAllowed ? 1 : 0)
        .arg(v.handiChosen ? 1 : 0)
        .arg(v.stones)
        .arg(v.total());
}

QString noticeSpansText(const QString& line)
{
    QStringList out;
    // Red parts go in square brackets and parts are joined with a bar, so the text shows both
    // where a line was split and which pieces are red.
    for (const auto& part : proNoticeSpans(line))
        out.append(part.red ? QLatin1Char('[') + part.text + QLatin1Char(']') : part.text);
    return out.join(QLatin1Char('|'));
}

}  // namespace

class TestLessonDialogStarts : public QObject {
    Q_OBJECT
private slots:
    void reserveStart_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("cond");
        QTest::addColumn<QByteArray>("reserves");
        QTest::addColumn<StartsOptInt>("stored");
        QTest::addColumn<QString>("values");
        const QByteArray slot60 = R"({"minutes":60,"fee_base":3000,"fee_per_10min":500,"fee_comment":1000,"handi_down_ok":true})";
        // The latest reservation, id 7, comes first here, so taking the list's final row would
        // give 50 minutes instead of 30.
        const QByteArray lastIs30 = R"([{"reserve_id":7,"minutes":30,"with_comment":1},{"reserve_id":3,"minutes":50}])";
        // 45 is not a step of ten, so the minutes come from reservation 7, while the comment stays
        // off as the conditions ask. The total is 3000 + 3 x 500 = 4500.
        QTest::newRow("conditions off the list, the last reservation's")
            << slot60 << QByteArray(R"({"minutes":45,"with_comment":0})") << lastIs30 << StartsOptInt() << "30,0,1,0,1,4500";
        QTest::newRow("neither, the longest") << slot60 << QByteArray() << QByteArray("[]") << StartsOptInt() << "60,0,1,0,1,6000";
        // The minutes arrive as text and still count: 3000 + 4 x 500 + 1000 for the comment =
        // 6000. The 2 stones of the conditions win over the stored 1.
        QTest::newRow("the conditions' minutes and comment")
            << slot60 << QByteArray(R"({"minutes":"40","with_comment":1,"handi_down":2})") << lastIs30 << StartsOptInt(1)
            << "40,1,1,1,2,6000";
        QTest::newRow("no conditions, the last one's comment") << slot60 << QByteArray() << lastIs30 << StartsOptInt()
                                                               << "30,1,1,0,1,5500";
        // A null comment fee means that no comment is on offer, so the wish for one is dropped and
        // adds nothing to the total.
        QTest::newRow("no comment offered, whatever the conditions")
            << QByteArray(R"({"minutes":60,"fee_base":3000,"fee_per_10min":500,"fee_comment":null})")
            << QByteArray(R"({"minutes":60,"with_comment":1})") << QByteArray("[]") << StartsOptInt() << "60,0,0,0,1,6000";
        // A refusal unticks the reduction but leaves the 2 stones in the values; the missing fees
        // count as 0.
        QTest::newRow("reduction refused") << QByteArray(R"({"minutes":30,"handi_down_ok":"0"})")
                                           << QByteArray(R"({"handi_down":2})") << QByteArray("[]") << StartsOptInt() << "30,0,0,0,2,0";
        // A stored number out of range still ticks the reduction and falls back to one stone,
        // whereas a stored 0 below leaves it unticked.
        QTest::newRow("stored 5: ticked, one stone") << slot60 << QByteArray() << QByteArray("[]") << StartsOptInt(5)
                                                    << "60,0,1,1,1,6000";
        QTest::newRow("conditions without a number, the store")
            << slot60 << QByteArray(R"({"minutes":60,"handi_down":"x"})") << QByteArray("[]") << StartsOptInt(3) << "60,0,1,1,3,6000";
        QTest::newRow("stored 0") << slot60 << QByteArray() << QByteArray("[]") << StartsOptInt(0) << "60,0,1,0,1,6000";
    }
    void reserveStart()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, cond);
        QFETCH(QByteArray, reserves);
        QFETCH(StartsOptInt, stored);
        QFETCH(QString, values);
        const LessonReserveValues v = lessonReserveStart(dialogStartsRow(slot), dialogStartsCond(cond),
                                                         dialogStartsRows(reserves), [stored] { return stored; });
        QCOMPARE(reserveValuesText(v), values);
    }

    void reserveTotalFollowsTheChoices()
    {
        // Neither conditions nor a store reader is given, so the start function has to cope with
        // an empty callable.
        LessonReserveValues v = lessonReserveStart(
            dialogStartsRow(R"({"minutes":50,"fee_base":3000,"fee_per_10min":500,"fee_comment":1000})"), std::nullopt, {},
            {});
        QCOMPARE(v.minuteChoices, (StartsInts{10, 20, 30, 40, 50}));
        v.minutes = 40;
        v.withComment = true;
        // The total follows the fields as they are now: 3000 + 4 x 500 + 1000 = 6000.
        QCOMPARE(v.total(), qint64(6000));
        // While the reduction is unticked 0 is what gets stored, whatever the stones field holds;
        // read back, 0 leaves it unticked again.
        QCOMPARE(v.storedStones(), 0);
        v.handiChosen = true;
        v.stones = 2;
        QCOMPARE(v.storedStones(), 2);
    }

    void slotAddStart_data()
    {
        QTest::addColumn<QByteArray>("cond");
        QTest::addColumn<QByteArray>("slotRows");
        QTest::addColumn<StartsInts>("minutesList");
        QTest::addColumn<QString>("values");
        const QByteArray last1930 = R"([{"slot_id":4,"time":"19:30","capacity":2,"minutes":40},{"slot_id":2,"time":"08:00"}])";
        const StartsInts list = {30, 40, 50, 60};
        // The conditions name no time, so 19:30 comes from the last slot while everything else is
        // theirs.
        QTest::newRow("the conditions")
            << QByteArray(R"({"capacity":3,"minutes":60,"fee_base":1650,"fee_per_10min":330,"fee_comment":550,"handi_down_ok":1})")
            << last1930 << list << "20261028,19:30,3,60,1,1650,330,550";
        // Each value falls back on its own: capacity 5 and 45 minutes are both refused and
        // replaced by the last slot's 2 and 40. Missing fees become 0, but a missing comment fee
        // stays null, which means no comment.
        QTest::newRow("conditions off the list, the last slot's")
            << QByteArray(R"({"capacity":5,"minutes":45})") << last1930 << list << "20261028,19:30,2,40,0,0,0,null";
        QTest::newRow("neither, 30 in the list") << QByteArray(R"({"minutes":45})") << QByteArray("[]") << list
                                                 << "20261028,05:00,1,30,0,0,0,null";
        QTest::newRow("neither, the list's first") << QByteArray(R"({"minutes":45})") << QByteArray("[]") << StartsInts{40, 60}
                                                   << "20261028,05:00,1,40,0,0,0,null";
        // 19:45 is not taken over as a start time, so the default 05:00 applies. The boolean true
        // for handi_down_ok reads as 0 here, while the number 1 in the first row reads as 1.
        QTest::newRow("last slot at 19:45")
            << QByteArray(R"({"minutes":60,"handi_down_ok":true})") << QByteArray(R"([{"slot_id":9,"time":"19:45"}])")
            << list << "20261028,05:00,1,60,0,0,0,null";
    }
    void slotAddStart()
    {
        QFETCH(QByteArray, cond);
        QFETCH(QByteArray, slotRows);
        QFETCH(StartsInts, minutesList);
        QFETCH(QString, values);
        // The clock is passed in as a fixed moment, so the expected date does not depend on the
        // day the test runs.
        const LessonSlotAddValues v = lessonSlotAddStart(QDateTime(QDate(2026, 10, 28), QTime(9, 5)),
                                                         dialogStartsCond(cond), dialogStartsRows(slotRows), minutesList);
        QCOMPARE(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                     .arg(v.date)
                     .arg(v.time)
                     .arg(v.capacity)
                     .arg(v.minutes)
                     .arg(v.handiOk ? 1 : 0)
                     .arg(v.feeBase)
                     .arg(v.feePer10)
                     .arg(v.feeComment ? QString::number(*v.feeComment) : QStringLiteral("null")),
                 values);
        QCOMPARE(v.dateChoices.size(), 91);
        QCOMPARE(v.minuteChoices, minutesList);
    }

    void proNotice()
    {
        const QStringList lines = lessonProNoticeLines();
        QCOMPARE(lines.size(), 6);
        QStringList spans;
        for (const QString& line : lines)
            spans.append(noticeSpansText(line));
        QCOMPARE(spans[0], QStringLiteral("・会員様のご都合による振り替えは、当日でも指導枠の|[開始30分前]|までお受けしております（お代の返金はいたしません）。"));
        // A line without a red phrase comes back whole as one plain part.
        QCOMPARE(spans[1], lines[1]);
        // The third line opens with a full-width blank, which indents it under the line before.
        QVERIFY(lines[2].startsWith(QChar(0x3000)));
        // The second red phrase ends the line, and no empty part may follow it.
        QCOMPARE(spans[4],
                 QStringLiteral("・これとは別に、|[開始から30分を過ぎても、相手方がご着座でなく、予約対局が行われない場合は]|、遅刻によるお取り消しとなります。この場合は|[キャンセル料として半額を頂戴して、指導棋士に支払われます。]"));
        // A phrase that occurs twice is marked both times, not just at its first place.
        QCOMPARE(noticeSpansText(QStringLiteral("開始30分前と開始30分前")), QStringLiteral("[開始30分前]|と|[開始30分前]"));
    }
};

KORVANE_TEST(TestLessonDialogStarts)
#include "test_lesson_dialog_starts.moc"
