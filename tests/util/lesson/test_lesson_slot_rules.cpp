/*
 * Checks how a lesson slot, given as a JSON row, turns into a status text, place counts, minute
 * choices and a display line. For each table test, Qt Test first calls the slot ending in _data to
 * build the rows, then runs the slot of the same name once per row. Rows carry raw JSON text that
 * slotRow parses inside the test, and the present time is passed in through slotAt rather than
 * read from the clock.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QTest>

using namespace lesson_logic_227;

namespace {

using Minutes = QList<qint64>;

// Taking raw text lets a row hold forms that matter to the rules, such as 1.0 against 1, digits in
// quotes, null or a missing key.
Json slotRow(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

// 5 January 2025, local time.
QDateTime slotAt(int hour, int minute, int day = 5)
{
    // Hour and minute must form a real clock time, since QTime is invalid outside 0:00 to 23:59.
    // Passing another day, such as 6, moves the present time and not the slot.
    return QDateTime(QDate(2025, 1, day), QTime(hour, minute));
}

}  // namespace

// Qt finds the tests through the meta-object system, so they must stay under private slots with
// Q_OBJECT in place. As the class is defined in a .cpp file, the .moc include has to stay below it
// too.
class TestLessonSlotRules : public QObject {
    Q_OBJECT
private slots:
    // The rows also fix which rule wins for status 1: a slot that is over shows 終了 whatever its
    // counts, and all places played outranks full. Statuses 2, 3 and 4 need neither a date nor a
    // capacity.
    void status_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        // Starts at 12:00 with 2 - 1 = 1 place left, so the rows sharing it differ only in the
        // present time. Booking is still open at exactly 11:30 and closed after it; the slot is
        // over from exactly 16:00, four hours after the start.
        const QByteArray open = R"({"status":1,"date":20250105,"time":"12:00","capacity":2,"used":1,"done":0})";
        QTest::newRow("started 3:59 ago") << open << slotAt(15, 59) << QStringLiteral("締切");
        QTest::newRow("started 4 hours ago") << open << slotAt(16, 0) << QStringLiteral("終了");
        QTest::newRow("starts in 31 minutes") << open << slotAt(11, 29) << QStringLiteral("受付中");
        QTest::newRow("starts in 30 minutes") << open << slotAt(11, 30) << QStringLiteral("受付中");
        QTest::newRow("starts in 29 minutes") << open << slotAt(11, 31) << QStringLiteral("締切");
        QTest::newRow("every place played")
            << QByteArray(R"({"status":1,"date":20250105,"time":"12:00","capacity":2,"used":2,"done":2})")
            << slotAt(9, 0) << QStringLiteral("完了");
        QTest::newRow("full, one played")
            << QByteArray(R"({"status":1,"date":20250105,"time":"12:00","capacity":2,"used":2,"done":1})")
            << slotAt(9, 0) << QStringLiteral("満席");
        // Zero places played out of zero must not read as 完了, so a slot without capacity counts as
        // full.
        QTest::newRow("capacity 0") << QByteArray(R"({"status":1,"date":20250105,"time":"12:00","capacity":0})")
                                    << slotAt(9, 0) << QStringLiteral("満席");
        QTest::newRow("full, then over")
            << QByteArray(R"({"status":1,"date":20250105,"time":"12:00","capacity":2,"used":2,"done":2})")
            << slotAt(16, 0) << QStringLiteral("終了");
        QTest::newRow("status as digits") << QByteArray(R"({"status":" 1 ","date":20250105,"time":"12:00",)"
                                                        R"("capacity":1})")
                                          << slotAt(9, 0) << QStringLiteral("受付中");
        QTest::newRow("ended") << QByteArray(R"({"status":2})") << slotAt(9, 0) << QStringLiteral("終了");
        QTest::newRow("cancelled") << QByteArray(R"({"status":3})") << slotAt(9, 0) << QStringLiteral("取消");
        QTest::newRow("unknown") << QByteArray(R"({"status":4})") << slotAt(9, 0) << QStringLiteral("－");
        QTest::newRow("status as a real") << QByteArray(R"({"status":1.0})") << slotAt(9, 0) << QStringLiteral("－");
        // Read as a date this would be 31 December 999, long past, and the text would be 終了. An
        // unusable date switches the time rules off, so status and places decide alone.
        QTest::newRow("a date below 10000101 never ends")
            << QByteArray(R"({"status":1,"date":9991231,"time":"12:00","capacity":1})") << slotAt(9, 0)
            << QStringLiteral("受付中");
        QTest::newRow("no date never ends") << QByteArray(R"({"status":1,"capacity":1})") << slotAt(9, 0)
                                            << QStringLiteral("受付中");
        QTest::newRow("a day its month lacks never ends")
            << QByteArray(R"({"status":1,"date":20250230,"time":"12:00","capacity":1})") << slotAt(9, 0, 31)
            << QStringLiteral("受付中");
        QTest::newRow("beyond the year 9999 never ends")
            << QByteArray(R"({"status":1,"date":9223372036854775807,"time":"12:00","capacity":1})") << slotAt(9, 0)
            << QStringLiteral("受付中");
        // By date the slot lies five days ahead and would be open; by slot_date it began four
        // hours ago.
        QTest::newRow("slot_date first") << QByteArray(R"({"status":1,"date":20250110,"slot_date":20250105,)"
                                                       R"("time":"12:00","capacity":1})")
                                         << slotAt(16, 0) << QStringLiteral("終了");
        // Hours and minutes carry over instead of being rejected: 25 * 60 + 70 = 1570 minutes
        // after midnight of the 5th. At 23:00 the start is still 190 minutes away.
        QTest::newRow("25:70 is 2:10 the next day, early")
            << QByteArray(R"({"status":1,"date":20250105,"time":"25:70","capacity":1})") << slotAt(23, 0)
            << QStringLiteral("受付中");
        // Booking closes after 1:40 on the 6th. If the start were wrongly put at 2:10 on the 5th,
        // this row would show 終了.
        QTest::newRow("25:70 is 2:10 the next day, late")
            << QByteArray(R"({"status":1,"date":20250105,"time":"25:70","capacity":1})") << slotAt(1, 45, 6)
            << QStringLiteral("締切");
        QTest::newRow("no colon is midnight")
            << QByteArray(R"({"status":1,"date":20250105,"time":"1200","capacity":1})") << slotAt(4, 0)
            << QStringLiteral("終了");
        // The 30 minutes are dropped with the missing hour; if they counted, the end would be 4:30
        // and the text 締切.
        QTest::newRow("a colon first is midnight")
            << QByteArray(R"({"status":1,"date":20250105,"time":":30","capacity":1})") << slotAt(4, 0)
            << QStringLiteral("終了");
        // Only the hour falls to 0 here and the minutes stay, so the slot runs from 0:30 to 4:30
        // and 4:29 is one minute short of the end.
        QTest::newRow("a broken hour is 0")
            << QByteArray(R"({"status":1,"date":20250105,"time":"x:30","capacity":1})") << slotAt(4, 29)
            << QStringLiteral("締切");
        QTest::newRow("a huge hour lies far ahead")
            << QByteArray(R"({"status":1,"date":20250105,"time":"9999999999:00","capacity":1})") << slotAt(4, 0)
            << QStringLiteral("受付中");
        QTest::newRow("an invalid present time decides by places alone")
            << QByteArray(R"({"status":1,"date":20250105,"time":"12:00","capacity":1})") << QDateTime()
            << QStringLiteral("受付中");
        // An hour too large to hold is treated like broken text, so the slot starts at midnight
        // and is over at 4:00. The smaller huge hour above still fits and is kept.
        QTest::newRow("an hour beyond 64 bits is 0")
            << QByteArray(R"({"status":1,"date":20250105,"time":"99999999999999999999:00","capacity":1})")
            << slotAt(4, 0) << QStringLiteral("終了");
    }
    void status()
    {
        // QFETCH finds a column by its name and checks its type, so a change to either must be
        // made in the _data slot as well or the test aborts at run time.
        QFETCH(QByteArray, slot);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(slotStatusText(slotRow(slot), now), text);
    }

    void timeRulesAlone()
    {
        const Json slot = slotRow(R"({"date":20250105,"time":"12:00"})");
        QVERIFY(!reserveClosed(slot, slotAt(11, 30)));
        // Seconds count: the limit is not rounded to whole minutes.
        QVERIFY(reserveClosed(slot, slotAt(11, 30).addSecs(1)));
        QVERIFY(!slotSpanOver(slot, slotAt(15, 59)));
        QVERIFY(slotSpanOver(slot, slotAt(16, 0)));
        // The parts are read as numbers, not as fixed-width text, so 9:5 means 9:05 and booking
        // stays open up to 8:35.
        const Json short9 = slotRow(R"({"date":20250105,"time":"9:5"})");
        QVERIFY(!reserveClosed(short9, slotAt(8, 35)));
        QVERIFY(reserveClosed(short9, slotAt(8, 36)));
        // A date written as a real counts as no date, so even eleven hours after the apparent
        // start nothing closes.
        QVERIFY(!reserveClosed(slotRow(R"({"date":20250105.0,"time":"12:00"})"), slotAt(23, 0)));
    }

    // Remaining is capacity minus used and waiting is used minus done, both held at 0 or above. A
    // slot is done when its capacity is above 0 and done has reached it.
    void places_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<bool>("done");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<QString>("remainText");
        QTest::newRow("two of three") << QByteArray(R"({"capacity":3,"used":1,"done":0})") << qint64(2) << false
                                      << qint64(1) << "2 / 3";
        // 2 - 5 is held at 0 while 5 - 2 leaves 3 waiting. The slot still counts as done, because
        // done is compared with capacity and not with used.
        QTest::newRow("overbooked") << QByteArray(R"({"capacity":2,"used":5,"done":2})") << qint64(0) << true
                                    << qint64(3) << "0 / 2";
        QTest::newRow("digit texts") << QByteArray(R"({"capacity":"2","used":"1","done":"1"})") << qint64(1) << false
                                     << qint64(0) << "1 / 2";
        QTest::newRow("more played than entered") << QByteArray(R"({"capacity":1,"used":0,"done":4})") << qint64(1)
                                                  << true << qint64(0) << "1 / 1";
        QTest::newRow("capacity 0") << QByteArray(R"({"capacity":0,"used":0,"done":0})") << qint64(0) << false
                                    << qint64(0) << "0 / 0";
        // The true difference is twice the 64-bit maximum. Wrapped, it would turn negative and
        // show as 0 places, so the subtraction has to stop at the maximum.
        QTest::newRow("extremes saturate")
            << QByteArray(R"({"capacity":9223372036854775807,"used":-9223372036854775807,"done":0})")
            << qint64(std::numeric_limits<qint64>::max()) << false << qint64(0)
            << "9223372036854775807 / 9223372036854775807";
    }
    void places()
    {
        QFETCH(QByteArray, slot);
        QFETCH(qint64, remaining);
        QFETCH(bool, done);
        QFETCH(qint64, waiting);
        QFETCH(QString, remainText);
        const Json row = slotRow(slot);
        QCOMPARE(slotRemaining(row), remaining);
        QCOMPARE(slotIsDone(row), done);
        QCOMPARE(lessonSlotWaiting(row), waiting);
        QCOMPARE(slotRemainText(row), remainText);
    }

    // Choices rise in steps of 10 and the remainder is dropped, so 35 ends at 30 and 9 gives none.
    // Minutes that are null, real or negative give an empty list.
    void minuteChoices_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<Minutes>("choices");
        QTest::newRow("60") << QByteArray(R"({"minutes":60})") << Minutes{10, 20, 30, 40, 50, 60};
        QTest::newRow("35") << QByteArray(R"({"minutes":"35"})") << Minutes{10, 20, 30};
        QTest::newRow("9") << QByteArray(R"({"minutes":9})") << Minutes{};
        QTest::newRow("null") << QByteArray(R"({"minutes":null})") << Minutes{};
        QTest::newRow("real") << QByteArray(R"({"minutes":60.0})") << Minutes{};
        QTest::newRow("negative") << QByteArray(R"({"minutes":-60})") << Minutes{};
    }
    void minuteChoices()
    {
        QFETCH(QByteArray, slot);
        QFETCH(Minutes, choices);
        QCOMPARE(slotMinuteChoices(slotRow(slot)), choices);
    }

    void minuteChoicesStopAtADay()
    {
        const Minutes huge = slotMinuteChoices(slotRow(R"({"minutes":9223372036854775807})"));
        // Without the cap this row would ask for a list far too large for memory. The two checks
        // on huge agree only while kMaxMinutes is a multiple of 10.
        QCOMPARE(huge.size(), lesson_bounds::kMaxMinutes / 10);
        QCOMPARE(huge.last(), lesson_bounds::kMaxMinutes);
        QCOMPARE(condMemberMinutesChoices(std::numeric_limits<qint64>::max()).size(), lesson_bounds::kMaxMinutes / 10);
    }

    // Unlike a slot's own minutes, a bound of 0 or less stands for 60, and a small positive bound
    // still gives one choice.
    void memberMinuteChoices_data()
    {
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<Minutes>("choices");
        QTest::newRow("0 is 60") << qint64(0) << Minutes{10, 20, 30, 40, 50, 60};
        QTest::newRow("negative is 60") << qint64(-5) << Minutes{10, 20, 30, 40, 50, 60};
        QTest::newRow("5 gives 10") << qint64(5) << Minutes{10};
        QTest::newRow("45") << qint64(45) << Minutes{10, 20, 30, 40};
        QTest::newRow("90") << qint64(90) << Minutes{10, 20, 30, 40, 50, 60, 70, 80, 90};
    }
    void memberMinuteChoices()
    {
        QFETCH(qint64, bound);
        QFETCH(Minutes, choices);
        QCOMPARE(condMemberMinutesChoices(bound), choices);
    }

    void slotLine_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("per10");
        QTest::newRow("whole")
            << QByteArray(R"({"date":20250105,"time":"19:00","pro_name":"星野","capacity":3,"used":1,"minutes":60,)"
                          R"("fee_per_10min":330})")
            << QStringLiteral("1月5日(日) 19:00　星野　残り 2 / 3　最大60分") << QStringLiteral("330円");
        // The line takes a date only as a JSON integer, although counts and minutes are also read
        // from quoted digits.
        QTest::newRow("date as digits and no minutes")
            << QByteArray(R"({"date":"20250105","time":"19:00","pro_name":"星野","capacity":1})")
            << QStringLiteral("－ 19:00　星野　残り 1 / 1　最大－") << QStringLiteral("－");
        // A missing time and name leave their separators behind, hence the two full-width spaces
        // in a row.
        QTest::newRow("empty row") << QByteArray("{}") << QStringLiteral("－ 　　残り 0 / 0　最大－")
                                   << QStringLiteral("－");
    }
    void slotLine()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QString, line);
        QFETCH(QString, per10);
        QCOMPARE(lessonSlotLine(slotRow(slot)), line);
        QCOMPARE(slotPer10Text(slotRow(slot)), per10);
    }
};

KORVANE_TEST(TestLessonSlotRules)
#include "test_lesson_slot_rules.moc"
