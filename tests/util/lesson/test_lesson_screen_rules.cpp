/*
 * Checks how a form settles on a preselected number and how a reservation is written on one line.
 * Both pickers take a list of offered values and go through their candidates in order of
 * preference, passing over any that is not offered. The line test reads a full row and an empty
 * one, to show what stands in for each missing part.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lesson/lesson_screen_rules.h"

#include <QTest>

using namespace lesson_screen_227;

namespace {

using RulesOptInt = std::optional<qint64>;
using Choices = QList<qint64>;

}  // namespace

class TestLessonScreenRules : public QObject {
    Q_OBJECT
private slots:
    // The order is the value, then the default, then the first choice. With 30, 60, 90 offered, a
    // value of 45 and a default of 50 both fail, so 30 is picked. An empty list has no first
    // entry, so the default comes back although nothing offers it.
    void pickDefault_data()
    {
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<RulesOptInt>("value");
        QTest::addColumn<qint64>("byDefault");
        QTest::addColumn<qint64>("picked");
        QTest::newRow("the value") << Choices{30, 60, 90} << RulesOptInt(60) << qint64(30) << qint64(60);
        QTest::newRow("the default") << Choices{30, 60, 90} << RulesOptInt(45) << qint64(90) << qint64(90);
        QTest::newRow("no value, the default") << Choices{30, 60, 90} << RulesOptInt() << qint64(90) << qint64(90);
        QTest::newRow("the first") << Choices{30, 60, 90} << RulesOptInt(45) << qint64(50) << qint64(30);
        QTest::newRow("no choices, the default") << Choices{} << RulesOptInt(45) << qint64(50) << qint64(50);
    }
    void pickDefault()
    {
        QFETCH(Choices, choices);
        QFETCH(RulesOptInt, value);
        QFETCH(qint64, byDefault);
        QFETCH(qint64, picked);
        QCOMPARE(lessonPickDefault(choices, value, byDefault), picked);
    }

    // Here a saved value comes first and a second optional follows before the default: with 45
    // saved and 60 as the fallback, 45 is not offered and 60 wins.
    void pickWithCond_data()
    {
        QTest::addColumn<RulesOptInt>("saved");
        QTest::addColumn<RulesOptInt>("fallback");
        QTest::addColumn<qint64>("picked");
        QTest::newRow("the saved value") << RulesOptInt(90) << RulesOptInt(60) << qint64(90);
        QTest::newRow("saved not offered, the fallback") << RulesOptInt(45) << RulesOptInt(60) << qint64(60);
        QTest::newRow("nothing saved, the fallback") << RulesOptInt() << RulesOptInt(60) << qint64(60);
        QTest::newRow("neither, the default") << RulesOptInt() << RulesOptInt(45) << qint64(30);
    }
    void pickWithCond()
    {
        QFETCH(RulesOptInt, saved);
        QFETCH(RulesOptInt, fallback);
        QFETCH(qint64, picked);
        QCOMPARE(lessonPickWithCond({30, 60, 90}, saved, fallback, 30), picked);
    }

    void reserveLine()
    {
        const Json row = kvjson::parse(QByteArrayView(
            R"({"date":"20250105","time":"19:00","pro_name":"星野","minutes":"30","amount":3190})"));
        QCOMPARE(lessonReserveLine(row), QStringLiteral("2025-01-05 19:00　星野　30分　3,190円"));
        // Every part of an empty row keeps its place, so the separators around the missing time
        // and name remain. Minutes fall back to 0 while the date and the amount show a dash.
        QCOMPARE(lessonReserveLine(Json::object()), QStringLiteral("－ 　　0分　－"));
        QCOMPARE(lessonNum(row, "minutes"), 30);
    }
};

KORVANE_TEST(TestLessonScreenRules)
#include "test_lesson_screen_rules.moc"
