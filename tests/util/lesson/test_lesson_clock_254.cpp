/*
 * Checks who is offered the extension during a lesson: the player on the side opposite the
 * teacher, and only while the game is being played. Each table row gives the teacher's side, the
 * viewer's colour (1 black, 2 white, 3 an observer) and the game's status.
 */
#include "support/test_registry.h"
#include "util/lesson/lesson_clock_254.h"

#include <QTest>

using OptText = std::optional<QString>;

class TestLessonClock254 : public QObject {
    Q_OBJECT
private slots:
    void extendVisible_data()
    {
        QTest::addColumn<OptText>("teacher");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("visible");
        QTest::newRow("black pupil of a white teacher") << OptText(u"white"_qs) << 1 << "playing" << true;
        QTest::newRow("white pupil of a black teacher") << OptText(u"black"_qs) << 2 << "playing" << true;
        QTest::newRow("the black teacher") << OptText(u"black"_qs) << 1 << "playing" << false;
        QTest::newRow("the white teacher") << OptText(u"white"_qs) << 2 << "playing" << false;
        QTest::newRow("an observer") << OptText(u"white"_qs) << 3 << "playing" << false;
        QTest::newRow("finished") << OptText(u"white"_qs) << 1 << "finished" << false;
        QTest::newRow("in the endgame") << OptText(u"white"_qs) << 1 << "negotiation" << false;
        QTest::newRow("no teacher") << OptText() << 1 << "playing" << false;
        // A teacher that is present but empty counts the same as none at all.
        QTest::newRow("an empty teacher") << OptText(QString()) << 1 << "playing" << false;
        // An unknown, non-empty text is not refused: "shiro" is not "black", so the black viewer,
        // colour 1, counts as the pupil.
        QTest::newRow("another text stands for the other side") << OptText(u"shiro"_qs) << 1 << "playing" << true;
    }
    void extendVisible()
    {
        QFETCH(OptText, teacher);
        QFETCH(int, colour);
        QFETCH(QString, status);
        QFETCH(bool, visible);
        QCOMPARE(lesson_clock_254::lessonExtendVisible(teacher, colour, status), visible);
    }
};

KORVANE_TEST(TestLessonClock254)
#include "test_lesson_clock_254.moc"
