/*
 * Checks the lists a date and a time picker offer, and which time is selected at first. The dates
 * come as yyyymmdd numbers counted from a given moment, so the rows can place that moment at month
 * ends and clock changes without touching the system clock. The times are fixed half hours, and
 * the same list then feeds the rows for the preselected time.
 */
#include "support/test_registry.h"
#include "util/lesson/lesson_slot_choices.h"

#include <QTest>
#include <QTimeZone>

using namespace lesson_screen_227;

namespace {

using Days = QList<qint64>;

}  // namespace

class TestLessonSlotChoices : public QObject {
    Q_OBJECT
private slots:
    void dateChoices_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<Days>("firstThree");
        QTest::addColumn<qint64>("last");
        QTest::newRow("28 February of a common year")
            << QDateTime(QDate(2027, 2, 28), QTime(23, 50)) << Days{20270228, 20270301, 20270302} << qint64(20270529);
        // The last date lies 90 days on: 1 day left in October, 30 in November, 31 in December and
        // 28 in January lead to 20270128.
        QTest::newRow("across a month end") << QDateTime(QDate(2026, 10, 30), QTime(0, 0)) << Days{20261030, 20261031, 20261101}
                                            << qint64(20270128);
        // Clocks go back an hour on 25 October there: the 25th is 25 hours long.
        QTest::newRow("a day with a clock change")
            << QDateTime(QDate(2026, 10, 24), QTime(23, 30), QTimeZone("Europe/Berlin")) << Days{20261024, 20261025, 20261026}
            << qint64(20270122);
        // Clocks go forward an hour on 29 March there: the 29th is 23 hours long.
        QTest::newRow("a short day") << QDateTime(QDate(2026, 3, 28), QTime(0, 10), QTimeZone("Europe/Berlin"))
                                     << Days{20260328, 20260329, 20260330} << qint64(20260626);
    }
    void dateChoices()
    {
        QFETCH(QDateTime, now);
        QFETCH(Days, firstThree);
        QFETCH(qint64, last);
        const Days days = lessonDateChoices(now);
        // Today plus the 90 days after it. The count, the last date and the strict rise checked
        // below together rule out a repeated day. Numbers of the form yyyymmdd rise with the date
        // across months and years too.
        QCOMPARE(days.size(), 91);
        QCOMPARE(days.mid(0, 3), firstThree);
        QCOMPARE(days.last(), last);
        // Every day once, in order.
        for (qsizetype i = 1; i < days.size(); ++i)
            QVERIFY2(days[i] > days[i - 1], qPrintable(QString::number(days[i])));
    }

    void timeChoices()
    {
        const QStringList times = lessonTimeChoices();
        // From 05:00 up to 23:30 there are 19 hours with two starts each, which makes 38.
        QCOMPARE(times.size(), 38);
        QCOMPARE(times.mid(0, 3), (QStringList{"05:00", "05:30", "06:00"}));
        QCOMPARE(times.last(), QStringLiteral("23:30"));
        QVERIFY(times.contains(QStringLiteral("19:30")));
        QVERIFY(!times.contains(QStringLiteral("19:45")));
    }

    // Follows the wish, then the fallback 05:00, then the first entry. 09:00 is not in the list of
    // 07:00 and 08:00, and neither is 05:00, so 07:00 is picked. With an empty list the fallback
    // is returned unchecked.
    void pickDefaultText_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("wish");  // "-" for none
        QTest::addColumn<QString>("picked");
        const QStringList times = lessonTimeChoices();
        QTest::newRow("the wish") << times << "19:30" << "19:30";
        QTest::newRow("a wish off the list") << times << "19:45" << "05:00";
        QTest::newRow("no wish") << times << "-" << "05:00";
        QTest::newRow("fallback off the list") << QStringList{"07:00", "08:00"} << "09:00" << "07:00";
        QTest::newRow("empty list, the fallback") << QStringList{} << "09:00" << "05:00";
    }
    void pickDefaultText()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, wish);
        QFETCH(QString, picked);
        // The column holds a plain QString, so "-" stands for an absent wish and is turned into
        // nullopt here. A row therefore cannot test "-" itself as a wish.
        QCOMPARE(lessonPickDefaultText(list, wish == QLatin1String("-") ? std::nullopt : std::optional<QString>(wish), QStringLiteral("05:00")), picked);
    }
};

KORVANE_TEST(TestLessonSlotChoices)
#include "test_lesson_slot_choices.moc"
