/*
 * Checks the rules around a lesson on the day: which cancelled bookings can be refunded, which
 * reservation or open slot fits a teacher today, how many minutes a walk-in may choose, and what
 * the application sent for it looks like. Rows are written as JSON text because the same number
 * may arrive as an integer, a real or a text, and the lenient reader tested first has to level
 * these out. Teacher 8001 and the day 20250105 are passed in as fixed values, so no result depends
 * on the clock. The walk-in steps build on each other: a slot is picked, its length gives the
 * choices, and one of them becomes the default.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"
#include "util/lesson/lesson_handi_235.h"

#include <QTest>

#include <limits>

using namespace lesson_handi_235;

namespace {

using OptInt = std::optional<qint64>;
using Minutes = QList<qint64>;

Json handiRow(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

QList<Json> handiRows(const QByteArray& text)
{
    QList<Json> rows;
    for (const Json& row : kvjson::parse(QByteArrayView(text)))
        rows.append(row);
    return rows;
}

// The "slot_id" or "reserve_id" of a picked row, 0 for none.
qint64 handiIdOf(const std::optional<Json>& row, const char* key)
{
    // The tables can then write "nothing found" as a plain 0. A row without the key would read 0
    // as well, so the rows that should be found carry ids above 0.
    return row ? _n(*row, key) : 0;
}

}  // namespace

class TestLessonHandi235 : public QObject {
    Q_OBJECT
private slots:
    void walkinNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("n");
        QTest::newRow("integer") << QByteArray("30") << qint64(30);
        // Reals lose their fraction towards zero, so 30.9 gives 30 and -2.5 gives -2, not -3.
        QTest::newRow("real truncated") << QByteArray("30.9") << qint64(30);
        QTest::newRow("negative real truncated") << QByteArray("-2.5") << qint64(-2);
        QTest::newRow("digit text") << QByteArray(R"(" 12 ")") << qint64(12);
        // A text has to be a whole number: "12.5" gives 0, although the real 12.5 would be cut to
        // 12.
        QTest::newRow("real text") << QByteArray(R"("12.5")") << qint64(0);
        QTest::newRow("true") << QByteArray("true") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        // Reals outside the range are held at its ends, since converting such a double straight to
        // a 64-bit integer is undefined in C++.
        QTest::newRow("huge real") << QByteArray("1e300") << std::numeric_limits<qint64>::max();
        QTest::newRow("huge negative real") << QByteArray("-1e300") << std::numeric_limits<qint64>::min();
        // This is the largest unsigned 64-bit value; a plain cast would turn it into -1, so it is
        // held at the signed maximum.
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551615") << std::numeric_limits<qint64>::max();
    }
    void walkinNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, n);
        QCOMPARE(_n(handiRow("{\"v\":" + value + "}"), "v"), n);
    }

    void refund_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("refundable");
        // Two things must hold together: the slot is cancelled (slot_status 3) and the booking is
        // still alive (status 1, 2 or 11). A played or already refunded booking fails on the
        // second, an open slot on the first.
        QTest::newRow("pending, slot cancelled") << QByteArray(R"({"status":1,"slot_status":3})") << true;
        // The text "2" and the real 3.0 must match the status numbers just as integers do.
        QTest::newRow("booked, slot cancelled") << QByteArray(R"({"status":"2","slot_status":3.0})") << true;
        QTest::newRow("under review, slot cancelled") << QByteArray(R"({"status":11,"slot_status":3})") << true;
        QTest::newRow("played, slot cancelled") << QByteArray(R"({"status":3,"slot_status":3})") << false;
        QTest::newRow("refunded") << QByteArray(R"({"status":7,"slot_status":3})") << false;
        QTest::newRow("booked, slot open") << QByteArray(R"({"status":2,"slot_status":1})") << false;
        QTest::newRow("nothing known") << QByteArray(R"({})") << false;
    }
    void refund()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, refundable);
        QCOMPARE(lessonCanRefund(handiRow(row)), refundable);
    }

    void refundEdges()
    {
        QVERIFY(!lessonCanRefund(std::nullopt));
        QCOMPARE(lessonRefundAsk(3190), QStringLiteral("3,190円をお返しいたします。よろしゅうございますか。"));
        // An unknown amount does not suppress the question; a full-width dash takes the place of
        // the sum.
        QCOMPARE(lessonRefundAsk(std::nullopt), QStringLiteral("－をお返しいたします。よろしゅうございますか。"));
    }

    void myReserve_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<qint64>("found");
        // This row meets every condition. The failing rows below each spoil one of them: status,
        // teacher, day, slot status, no-show or hold.
        const QByteArray good = R"({"reserve_id":12,"status":2,"pro_userid":8001,"date":20250105,"slot_status":1})";
        QTest::newRow("found") << "[" + good + "]" << qint64(12);
        // Both rows match, so the order of the list decides and 12 is returned.
        QTest::newRow("the first of two") << "[" + good + R"(,{"reserve_id":13,"status":1,"pro_userid":"8001",)"
                                                          R"("date":"20250105"}])"
                                          << qint64(12);
        // Blanks around the digits are allowed, and a noshow of "0" counts as not set, so the mere
        // presence of the key does not rule a row out.
        QTest::newRow("digit texts") << QByteArray(R"([{"reserve_id":14,"status":"1","pro_userid":" 8001 ",)"
                                                   R"("date":"20250105","noshow":"0"}])")
                                     << qint64(14);
        QTest::newRow("played") << QByteArray(R"([{"reserve_id":12,"status":3,"pro_userid":8001,"date":20250105}])")
                                << qint64(0);
        QTest::newRow("another teacher")
            << QByteArray(R"([{"reserve_id":12,"status":2,"pro_userid":8002,"date":20250105}])") << qint64(0);
        QTest::newRow("another day")
            << QByteArray(R"([{"reserve_id":12,"status":2,"pro_userid":8001,"date":20250106}])") << qint64(0);
        QTest::newRow("slot cancelled") << QByteArray(R"([{"reserve_id":12,"status":2,"pro_userid":8001,)"
                                                      R"("date":20250105,"slot_status":3}])")
                                        << qint64(0);
        QTest::newRow("no-show") << QByteArray(R"([{"reserve_id":12,"status":2,"pro_userid":8001,"date":20250105,)"
                                               R"("noshow":1}])")
                                 << qint64(0);
        // A hold given as text rules the row out just as a number would.
        QTest::newRow("held") << QByteArray(R"([{"reserve_id":12,"status":2,"pro_userid":8001,"date":20250105,)"
                                            R"("hold":"1"}])")
                              << qint64(0);
        QTest::newRow("none") << QByteArray("[]") << qint64(0);
    }
    void myReserve()
    {
        QFETCH(QByteArray, rows);
        QFETCH(qint64, found);
        QCOMPARE(handiIdOf(lessonMyReserveWith(handiRows(rows), 8001, 20250105), "reserve_id"), found);
    }

    void walkinSlot_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<qint64>("found");
        // Seen from the 5th, the 3rd is past and the 7th is to come; a coming day wins although
        // both are two days away.
        QTest::newRow("the 3rd and the 7th give the 7th")
            << QByteArray(R"([{"slot_id":1,"pro_userid":8001,"status":1,"date":20250103},)"
                          R"({"slot_id":2,"pro_userid":8001,"status":1,"date":20250107}])")
            << qint64(2);
        // Today's slot wins over a later day wherever it stands in the list, so the search cannot
        // stop at the first slot that would do.
        QTest::newRow("today's even after a later one")
            << QByteArray(R"([{"slot_id":1,"pro_userid":8001,"status":1,"date":20250107},)"
                          R"({"slot_id":2,"pro_userid":8001,"status":1,"date":20250105}])")
            << qint64(2);
        // On equal days the earlier row stays, which needs a strict comparison; the text date
        // counts as equal to the number.
        QTest::newRow("the first of equal days")
            << QByteArray(R"([{"slot_id":1,"pro_userid":8001,"status":1,"date":20250107},)"
                          R"({"slot_id":2,"pro_userid":8001,"status":1,"date":"20250107"}])")
            << qint64(1);
        // The first row belongs to another teacher and the second is not open, which leaves a slot
        // from the 1st. A past day is accepted when nothing better exists.
        QTest::newRow("only open slots of the teacher")
            << QByteArray(R"([{"slot_id":1,"pro_userid":8002,"status":1,"date":20250105},)"
                          R"({"slot_id":2,"pro_userid":8001,"status":2,"date":20250105},)"
                          R"({"slot_id":3,"pro_userid":8001,"status":1,"date":20250101}])")
            << qint64(3);
        QTest::newRow("none") << QByteArray(R"([{"slot_id":1,"pro_userid":8002,"status":1,"date":20250105}])")
                              << qint64(0);
    }
    void walkinSlot()
    {
        QFETCH(QByteArray, rows);
        QFETCH(qint64, found);
        QCOMPARE(handiIdOf(lessonSlotForWalkin(handiRows(rows), 8001, 20250105), "slot_id"), found);
    }

    void walkinMinutes_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<Minutes>("choices");
        // Choices go up in tens and never pass the slot's length, so 45 minutes ends at 40.
        QTest::newRow("45") << QByteArray(R"({"minutes":45})") << Minutes{10, 20, 30, 40};
        // The fraction is cut first, 30.5 to 30, so 30 itself is still offered.
        QTest::newRow("real 30.5") << QByteArray(R"({"minutes":30.5})") << Minutes{10, 20, 30};
        QTest::newRow("none") << QByteArray(R"({})") << Minutes{};
    }
    void walkinMinutes()
    {
        QFETCH(QByteArray, slot);
        QFETCH(Minutes, choices);
        QCOMPARE(lessonWalkinMinutes(handiRow(slot)), choices);
    }

    void walkinMinutesBounded()
    {
        QCOMPARE(lessonWalkinMinutes(std::nullopt), Minutes{});
        // 1e300 reads as the largest 64-bit number; without the cap the list of tens would grow
        // until memory ran out.
        const Minutes day = lessonWalkinMinutes(handiRow(R"({"minutes":1e300})"));
        QCOMPARE(day.size(), lesson_bounds::kMaxMinutes / 10);
    }

    void walkinDefault_data()
    {
        QTest::addColumn<Minutes>("choices");
        QTest::addColumn<OptInt>("preferred");
        QTest::addColumn<qint64>("minutes");
        // The largest choice not above the wish is taken: 25 lies between 20 and 30 and gives 20.
        QTest::newRow("25 gives 20") << Minutes{10, 20, 30} << OptInt(25) << qint64(20);
        // A wish below all choices gets the smallest one, since there is nothing at or under 5.
        QTest::newRow("5 gives 10") << Minutes{10, 20, 30} << OptInt(5) << qint64(10);
        // No wish, like a wish of 0, takes the last choice, the longest time.
        QTest::newRow("null gives 30") << Minutes{10, 20, 30} << OptInt() << qint64(30);
        QTest::newRow("0 gives 30") << Minutes{10, 20, 30} << OptInt(0) << qint64(30);
        QTest::newRow("90 gives 30") << Minutes{10, 20, 30} << OptInt(90) << qint64(30);
        QTest::newRow("exact") << Minutes{10, 20, 30} << OptInt(20) << qint64(20);
        // With nothing to choose from the answer is 0 even for a valid wish, so callers must treat
        // 0 as "no minutes".
        QTest::newRow("no choices") << Minutes{} << OptInt(20) << qint64(0);
    }
    void walkinDefault()
    {
        QFETCH(Minutes, choices);
        QFETCH(OptInt, preferred);
        QFETCH(qint64, minutes);
        QCOMPARE(lessonWalkinDefaultMinutes(choices, preferred), minutes);
    }

    void applications_data()
    {
        QTest::addColumn<QByteArray>("apply");
        QTest::addColumn<QByteArray>("json");
        // The JSON is compared byte for byte, so the order of the keys matters as well as their
        // values: kind comes first, then the fields in the order shown.
        QTest::newRow("reserve, whole") << kvjson::dumpBytes(lessonApplyOfReserve(12, 20250105, QStringLiteral("19:00")))
                                        << QByteArray(R"({"kind":"reserve","reserve_id":12,"date":20250105,"time":"19:00"})");
        // A date of 0 and an empty time mean unknown, and their keys are left out rather than sent
        // as 0 or "".
        QTest::newRow("reserve, no date or time") << kvjson::dumpBytes(lessonApplyOfReserve(12, 0, QString()))
                                                  << QByteArray(R"({"kind":"reserve","reserve_id":12})");
        QTest::newRow("walk-in") << kvjson::dumpBytes(lessonApplyOfWalkin(30, true))
                                 << QByteArray(R"({"kind":"walkin","minutes":30,"with_comment":true})");
        QTest::newRow("walk-in without comment") << kvjson::dumpBytes(lessonApplyOfWalkin(20, false))
                                                 << QByteArray(R"({"kind":"walkin","minutes":20,"with_comment":false})");
    }
    void applications()
    {
        QFETCH(QByteArray, apply);
        QFETCH(QByteArray, json);
        // Both sides were made in the data slot, so this only compares the finished bytes.
        QCOMPARE(apply, json);
    }

    void handiDownOk_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        // Blanks around the digit are tolerated, but the word "true" as text is not taken for the
        // boolean.
        QTest::newRow("text 1 with blanks") << QByteArray(R"(" 1 ")") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
        QTest::newRow("2") << QByteArray("2") << false;
        // Stricter than the number reader: the real 1.0 is refused here, though a slot_status of
        // 3.0 passes in the refund table.
        QTest::newRow("real 1.0") << QByteArray("1.0") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void handiDownOk()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, ok);
        QCOMPARE(slotHandiDownOk(handiRow("{\"handi_down_ok\":" + value + "}")), ok);
        // A row without the key counts as a refusal. The check does not use the table and simply
        // repeats with each row.
        QVERIFY(!slotHandiDownOk(handiRow("{}")));
    }

    void freeTotal()
    {
        QCOMPARE(lessonFreeTotalText(3), QStringLiteral("空き3"));
    }
};

KORVANE_TEST(TestLessonHandi235)
#include "test_lesson_handi_235.moc"
