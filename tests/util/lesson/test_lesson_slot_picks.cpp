/*
 * Checks whether a lesson slot counts as open, whether it can be reserved at a given moment, and
 * which row of a list has the greatest id. Being open is the weaker condition: it depends on the
 * status and the places already played, while reserving also needs a free place, a slot that is
 * not one's own and a start that is not too long ago. The fixed moment kPicksNow keeps the time
 * rows independent of the real clock.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_slot_picks.h"

#include <QTest>

using namespace lesson_screen_227;

namespace {

// 2026-10-28 10:00 local.
const QDateTime kPicksNow(QDate(2026, 10, 28), QTime(10, 0));

Json picksRow(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

QList<Json> picksRows(const QByteArray& text)
{
    QList<Json> rows;
    for (const Json& row : kvjson::parse(QByteArrayView(text)))
        rows.append(row);
    return rows;
}

}  // namespace

class TestLessonSlotPicks : public QObject {
    Q_OBJECT
private slots:
    void canReserve_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("reservable");
        // An unfinished JSON object with one of two places used. Each row puts the opening brace
        // and its own fields in front and closes it behind, so the fragment must not start or end
        // with a comma.
        const QByteArray base = R"("date":20261028,"capacity":2,"used":1,"done":0,"minutes":60)";
        QTest::newRow("open, starts later") << R"({"status":1,"time":"19:00",)" + base + "}" << true << true;
        // At 10:00 a slot from 06:01 can still be reserved, although its 60 minutes are over: the
        // limit runs from the start and ignores the length.
        QTest::newRow("started 3 h 59 ago") << R"({"status":1,"time":"06:01",)" + base + "}" << true << true;
        // Exactly 4 hours is already too late, but the slot itself still counts as open.
        QTest::newRow("started 4 h ago") << R"({"status":1,"time":"06:00",)" + base + "}" << true << false;
        // The used and done fields are missing and count as 0, so the single place is free.
        QTest::newRow("5 minutes long, places left") << QByteArray(R"({"status":1,"time":"19:00","date":20261028,"capacity":1,"minutes":5})")
                                                    << true << true;
        QTest::newRow("full") << QByteArray(R"({"status":1,"time":"19:00","date":20261028,"capacity":2,"used":2})") << true << false;
        // Taken places alone leave a slot open, as the row before shows. It closes once done
        // reaches the capacity, here 2 of 2.
        QTest::newRow("every place played") << QByteArray(R"({"status":1,"time":"19:00","date":20261028,"capacity":2,"used":2,"done":2})")
                                           << false << false;
        QTest::newRow("own slot") << R"({"status":1,"time":"19:00","mine":true,)" + base + "}" << true << false;
        // Only the JSON value true marks an own slot. The number 1 does not, so this slot can be
        // reserved.
        QTest::newRow("mine 1 is not true") << R"({"status":1,"time":"19:00","mine":1,)" + base + "}" << true << true;
        QTest::newRow("status as text") << R"({"status":" 1","time":"19:00",)" + base + "}" << true << true;
        QTest::newRow("finished") << R"({"status":2,"time":"19:00",)" + base + "}" << false << false;
        QTest::newRow("cancelled") << R"({"status":3,"time":"19:00",)" + base + "}" << false << false;
    }
    void canReserve()
    {
        QFETCH(QByteArray, slot);
        QFETCH(bool, open);
        QFETCH(bool, reservable);
        QCOMPARE(slotIsOpenRow(picksRow(slot)), open);
        QCOMPARE(lessonCanReserve(picksRow(slot), kPicksNow), reservable);
    }

    void noSlotIsNeverReservable() { QVERIFY(!lessonCanReserve(std::nullopt, kPicksNow)); }

    // Ids may be numbers or digit text, so "12" beats 7. Only a greater id replaces the one held,
    // which keeps the first of two equal ids.
    void lastOf_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("last");
        QTest::newRow("greatest id") << QByteArray(R"([{"id":3,"n":"a"},{"id":"12","n":"b"},{"id":7,"n":"c"}])") << "b";
        QTest::newRow("first of equals") << QByteArray(R"([{"id":5,"n":"a"},{"id":"5","n":"b"}])") << "a";
        // An unreadable id counts as 0 and so beats -2.
        QTest::newRow("no number counts 0") << QByteArray(R"([{"id":"x","n":"a"},{"id":-2,"n":"b"}])") << "a";
        // Negative ids are not picked at all, so a list holding nothing else gives no row, just
        // like an empty list.
        QTest::newRow("all negative") << QByteArray(R"([{"id":-1,"n":"a"},{"id":-5,"n":"b"}])") << "";
        QTest::newRow("empty") << QByteArray("[]") << "";
    }
    void lastOf()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, last);
        const std::optional<Json> got = lessonLastOf(picksRows(rows), "id");
        // No row becomes a null QString, which compares equal to the empty text in the table. This
        // works because no row in the data has an empty "n".
        QCOMPARE(got ? QString::fromStdString(got->at("n").get<std::string>()) : QString(), last);
    }
};

KORVANE_TEST(TestLessonSlotPicks)
#include "test_lesson_slot_picks.moc"
