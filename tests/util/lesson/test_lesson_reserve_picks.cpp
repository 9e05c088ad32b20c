/*
 * Checks which reservations a month shows, which of them can still be moved or cancelled, which
 * target slots a move offers, and what is said about the slot chosen. JSON text is parsed into
 * rows, the picking functions filter them, and the ids left over are compared in order. The shared
 * kTargets list serves both the offers and the texts, so changing a fee, date or length there
 * shifts the expectations of several rows.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_reserve_picks.h"
#include "util/lesson/lesson_screen_rules.h"

#include <QTest>

using namespace lesson_screen_227;

namespace {

using PicksOptInt = std::optional<qint64>;
using PicksIds = QList<qint64>;

Json reservePicksRow(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

QList<Json> reservePicksRows(const QByteArray& text)
{
    QList<Json> rows;
    for (const Json& row : kvjson::parse(QByteArrayView(text)))
        rows.append(row);
    return rows;
}

// Reduces rows to their ids so that a failed comparison prints short lists. It reads them through
// lessonNum, which lets an id written as text, such as slot "2", match the number 2.
PicksIds reservePicksIds(const QList<Json>& rows, const char* key)
{
    PicksIds ids;
    for (const Json& row : rows)
        ids.append(lessonNum(row, key));
    return ids;
}

// 60 minutes for 3,600円: slot 1 costs 30円 more, slot 2 the same, slot 3 less; slot 4
// keeps only 40 minutes, for less, next month.
const QByteArray kTargets = R"([
  {"slot_id":1,"date":20261030,"minutes":60,"fee_base":1650,"fee_per_10min":330},
  {"slot_id":"2","date":20261031,"minutes":60,"fee_base":1620,"fee_per_10min":330},
  {"slot_id":3,"date":20261101,"minutes":90,"fee_base":1000,"fee_per_10min":330},
  {"slot_id":4,"date":"20261105","minutes":40,"fee_base":1650,"fee_per_10min":330},
  {"slot_id":5,"date":"x","minutes":60}])";

}  // namespace

class TestLessonReservePicks : public QObject {
    Q_OBJECT
private slots:
    // The month is the date without its last two digits, so 20261028 gives 202610. Rows keep their
    // input order, and a date given as digit text counts like a number.
    void reservesOfMonth()
    {
        const QList<Json> rows = reservePicksRows(
            R"([{"reserve_id":1,"date":20261028},{"reserve_id":2,"date":"20261101"},{"reserve_id":3,"date":20261005},)"
            R"({"reserve_id":4,"date":"soon"},{"reserve_id":5,"date":20261031}])");
        QCOMPARE(reservePicksIds(lessonReservesOfMonth(rows, 202610), "reserve_id"), (PicksIds{1, 3, 5}));
        QCOMPARE(reservePicksIds(lessonReservesOfMonth(rows, 202611), "reserve_id"), (PicksIds{2}));
        // A date that cannot be read falls under month 0, so reservation 4 with "soon" is still
        // reachable and does not vanish from every month.
        QCOMPARE(reservePicksIds(lessonReservesOfMonth(rows, 0), "reserve_id"), (PicksIds{4}));
    }

    // Only status 1, and status 2 without a no-show mark, may change. Numbers written as text
    // count in both fields, so noshow "1" blocks just as 1 does.
    void canMoveOrCancel_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("can");
        QTest::newRow("awaiting payment") << QByteArray(R"({"status":1})") << true;
        QTest::newRow("booked") << QByteArray(R"({"status":"2","noshow":0})") << true;
        QTest::newRow("a no-show") << QByteArray(R"({"status":2,"noshow":1})") << false;
        QTest::newRow("a no-show as text") << QByteArray(R"({"status":2,"noshow":"1"})") << false;
        QTest::newRow("played") << QByteArray(R"({"status":3})") << false;
        QTest::newRow("under review") << QByteArray(R"({"status":11})") << false;
    }
    void canMoveOrCancel()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, can);
        QCOMPARE(lessonCanMoveOrCancel(reservePicksRow(row)), can);
    }

    // What is offered depends on payment: an unpaid reservation (status 1) gets only targets that
    // cost no more than its amount, while a booked one may also go to dearer slots and pay the
    // difference.
    void movePicks_data()
    {
        QTest::addColumn<QByteArray>("reservation");
        QTest::addColumn<QByteArray>("targets");
        QTest::addColumn<PicksIds>("offered");
        const QByteArray unpaid = R"({"status":1,"minutes":60,"amount":3600})";
        // The prices for 60 minutes are 1650 + 1980 = 3630, then 9000 and 3601, the last two
        // without a fee per ten minutes. Against 3600 even one yen more rules a slot out.
        QTest::newRow("unpaid, every target dearer")
            << unpaid
            << QByteArray(R"([{"slot_id":1,"minutes":60,"fee_base":1650,"fee_per_10min":330},)"
                          R"({"slot_id":6,"minutes":60,"fee_base":9000},{"slot_id":7,"minutes":60,"fee_base":3601}])")
            << PicksIds{};
        // The limit is inclusive: 1620 + 330 × 6 = 3600 equals the amount, so slot 2 is offered.
        QTest::newRow("unpaid, one at the same price and one dearer")
            << unpaid
            << QByteArray(R"([{"slot_id":2,"minutes":60,"fee_base":1620,"fee_per_10min":330},)"
                          R"({"slot_id":1,"minutes":60,"fee_base":1650,"fee_per_10min":330}])")
            << PicksIds{2};
        // Slot 3 is priced for the 60 minutes kept, not its 90: 1000 + 1980 = 2980. Slot 4 comes
        // to 1650 + 1320 = 2970, and slot 5 has no fees and counts as 0. Only slot 1, at 3630,
        // drops out.
        QTest::newRow("unpaid, the price or less") << unpaid << kTargets << PicksIds{2, 3, 4, 5};
        QTest::newRow("booked, every target") << QByteArray(R"({"status":2,"minutes":60,"amount":3600})") << kTargets
                                              << PicksIds{1, 2, 3, 4, 5};
    }
    void movePicks()
    {
        QFETCH(QByteArray, reservation);
        QFETCH(QByteArray, targets);
        QFETCH(PicksIds, offered);
        QCOMPARE(reservePicksIds(lessonMovePicksFor(reservePicksRow(reservation), reservePicksRows(targets)), "slot_id"),
                 offered);
    }

    void moveTexts_data()
    {
        QTest::addColumn<PicksOptInt>("slotId");
        QTest::addColumn<qint64>("diff");
        QTest::addColumn<QString>("diffText");
        QTest::addColumn<QString>("shrinkText");
        QTest::addColumn<PicksOptInt>("month");
        // Without a choice the text asks for one, and there is no month to go to. Plain literals
        // are fine in these QString columns, because QTest turns them into QString from UTF-8.
        QTest::newRow("nothing chosen") << PicksOptInt() << qint64(0)
                                        << "上の欄から、お振り替え先の指導枠をお選びくださいませ（お選びになると［はい］が押せます）。"
                                        << "" << PicksOptInt();
        QTest::newRow("dearer") << PicksOptInt(1) << qint64(30)
                                << "この指導枠はお代が上がります＝差額 30円 を追加でお引き落としいたします。" << "" << PicksOptInt(202610);
        QTest::newRow("the same") << PicksOptInt(2) << qint64(0) << "追加のご負担はございません（お代は元のままでございます）。" << ""
                                  << PicksOptInt(202610);
        // Two sentences apply at once: the 40 minutes would cost 2970, so there is no extra, but
        // the lesson still becomes shorter at the old price. The month comes from a date stored as
        // text.
        QTest::newRow("shorter, 60 to 40 minutes")
            << PicksOptInt(4) << qint64(0) << "追加のご負担はございません（お代は元のままでございます）。"
            << "この指導枠の最大は40分ですので、持時間は60分 → 40分になります（お代は元のままでございます）。" << PicksOptInt(202611);
        // The missing fees count as 0 and so give no extra, and the date "x" yields no month at
        // all, not month 0.
        QTest::newRow("a day that is no number") << PicksOptInt(5) << qint64(0)
                                                 << "追加のご負担はございません（お代は元のままでございます）。" << ""
                                                 << PicksOptInt();
        // An id absent from the list is handled like a slot without extra cost, unlike no choice
        // at all, which gets the prompt.
        QTest::newRow("no such target") << PicksOptInt(99) << qint64(0)
                                        << "追加のご負担はございません（お代は元のままでございます）。" << "" << PicksOptInt();
    }
    void moveTexts()
    {
        QFETCH(PicksOptInt, slotId);
        QFETCH(qint64, diff);
        QFETCH(QString, diffText);
        QFETCH(QString, shrinkText);
        QFETCH(PicksOptInt, month);
        // Each difference is measured against this amount: slot 1 costs 3630, so 30 is due. Its 60
        // minutes are what slot 4 cuts to 40.
        const Json booked = reservePicksRow(R"({"status":2,"minutes":60,"amount":3600})");
        const QList<Json> targets = reservePicksRows(kTargets);
        // moveDiff takes a plain id while the other calls take the optional. The 0 used for no
        // choice matches no slot in kTargets, so the difference is 0.
        QCOMPARE(moveDiff(targets, slotId.value_or(0), booked), diff);
        QCOMPARE(moveDiffText(targets, slotId, booked), diffText);
        QCOMPARE(moveShrinkText(targets, slotId, booked), shrinkText);
        QCOMPARE(lessonMoveTargetYm(targets, slotId), month);
    }
};

KORVANE_TEST(TestLessonReservePicks)
#include "test_lesson_reserve_picks.moc"
