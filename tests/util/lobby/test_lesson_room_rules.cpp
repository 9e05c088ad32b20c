/*
 * Checks the lobby's lesson button: when it is enabled, which number it shows, and how that number
 * is chosen between the room's roster and its home data. The home is an optional JSON object whose
 * values may be numbers or texts, so the reader tests come first and the later ones build on those
 * rules. Rows write a missing home as an empty string, which the tests turn into nullopt before
 * the call.
 */
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/lobby/lesson_room_rules.h"

#include <QTest>

#include <limits>

using room_lobby_screen::LessonPlaces;

namespace {

// Returning an optional lets a parsed home go straight to functions that also accept no home.
std::optional<Json> roomHome(const char* text)
{
    return Json::parse(text);
}

}  // namespace

class TestLessonRoomRules : public QObject {
    Q_OBJECT
private slots:
    // Both conditions are required: the value 6 and the flag. A missing value is treated like a
    // wrong one.
    void buttonEnabled()
    {
        QVERIFY(room_lobby_screen::lobbyLessonButtonEnabled348(6, true));
        QVERIFY(!room_lobby_screen::lobbyLessonButtonEnabled348(6, false));
        QVERIFY(!room_lobby_screen::lobbyLessonButtonEnabled348(0, true));
        QVERIFY(!room_lobby_screen::lobbyLessonButtonEnabled348(std::nullopt, true));
    }

    // One JSON value is read in two ways. The number reader accepts integers and trimmed integer
    // text and answers 0 for the rest; the text reader keeps whatever can be written out, and
    // gives an empty text for null, a missing key or no home.
    void homeReaders_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<qint64>("num");
        QTest::addColumn<QString>("str");
        QTest::newRow("integer") << R"({"v": 12})" << qint64(12) << "12";
        QTest::newRow("text with blanks") << R"({"v": " 34 "})" << qint64(34) << "34";
        QTest::newRow("negative text") << R"({"v": "-5"})" << qint64(-5) << "-5";
        // The real is refused as a number even though it is whole, while its text keeps the
        // fraction as written.
        QTest::newRow("real") << R"({"v": 30.0})" << qint64(0) << "30.0";
        QTest::newRow("not a number") << R"({"v": "3人"})" << qint64(0) << "3人";
        QTest::newRow("truth") << R"({"v": true})" << qint64(0) << "true";
        QTest::newRow("null") << R"({"v": null})" << qint64(0) << "";
        QTest::newRow("missing") << R"({})" << qint64(0) << "";
        QTest::newRow("no home") << "" << qint64(0) << "";
    }
    void homeReaders()
    {
        QFETCH(QString, home);
        QFETCH(qint64, num);
        QFETCH(QString, str);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid while the home is parsed.
        const std::optional<Json> held = home.isEmpty() ? std::nullopt : roomHome(home.toUtf8().constData());
        QCOMPARE(room_lobby_screen::_lessonNum(held, "v"), num);
        QCOMPARE(room_lobby_screen::_lessonStr(held, "v"), str);
    }

    // Only entries whose first field is true count as teachers, and their last field is summed,
    // with -1 meaning not given. If no teacher gives one, the home's 7 is used.
    void freePlaces_data()
    {
        QTest::addColumn<QList<LessonPlaces>>("roster");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("closed");
        const LessonPlaces member{false, -1, -1};
        QTest::newRow("no teachers: the home's") << QList<LessonPlaces>{member} << qint64(7) << false;
        QTest::newRow("teachers' sum") << QList<LessonPlaces>{{true, 2, 2}, member, {true, 4, 1}} << qint64(3) << false;
        // A sum of 0 is a real answer and must not be mistaken for no answer, which would bring
        // back the home's 7.
        QTest::newRow("a sum of 0 overrides") << QList<LessonPlaces>{{true, 2, 0}} << qint64(0) << false;
        // A teacher with a second value but -1 as the last marks a closed slot. It adds nothing to
        // the sum, and with both at -1 it would not count as closed either.
        QTest::newRow("a closed slot: the home's")
            << QList<LessonPlaces>{{true, 2, -1}} << qint64(7) << true;
        QTest::newRow("closed beside open") << QList<LessonPlaces>{{true, 2, -1}, {true, 1, 1}} << qint64(1) << true;
        QTest::newRow("no places given") << QList<LessonPlaces>{{true, -1, -1}} << qint64(7) << false;
        QTest::newRow("a member's free is no teacher's") << QList<LessonPlaces>{{false, 2, 5}} << qint64(7) << false;
        const qint64 top = std::numeric_limits<qint64>::max();
        // Adding 1 to the 64-bit maximum would overflow, so the sum stays at the maximum.
        QTest::newRow("never wraps") << QList<LessonPlaces>{{true, top, top}, {true, 1, 1}} << top << false;
    }
    void freePlaces()
    {
        QFETCH(QList<LessonPlaces>, roster);
        QFETCH(qint64, free);
        QFETCH(bool, closed);
        // The total is written as text on purpose, so the fallback also has to go through the
        // lenient number reader.
        const std::optional<Json> home = roomHome(R"({"free_total": "7"})");
        QCOMPARE(room_lobby_screen::_lessonFreeTotal(roster, home), free);
        QCOMPARE(room_lobby_screen::lessonWalkinClosed(roster), closed);
    }

    // A pro sees today's count, and other homes, including one without a role, see free places.
    // There the roster's 2 wins over the home's 9, and the home is used when the roster is empty.
    void figure_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QList<LessonPlaces>>("roster");
        QTest::addColumn<QString>("figure");
        QTest::newRow("no home") << "" << QList<LessonPlaces>{{true, 2, 2}} << "";
        QTest::newRow("member, roster") << R"({"role": "member", "free_total": 9, "today_count": 4})"
                                        << QList<LessonPlaces>{{true, 2, 2}} << "空き2";
        QTest::newRow("member, home") << R"({"free_total": 9})" << QList<LessonPlaces>{} << "空き9";
        QTest::newRow("teacher") << R"({"role": "pro", "free_total": 9, "today_count": "4"})"
                                 << QList<LessonPlaces>{{true, 2, 2}} << "4名";
    }
    void figure()
    {
        QFETCH(QString, home);
        QFETCH(QList<LessonPlaces>, roster);
        QFETCH(QString, figure);
        const std::optional<Json> held = home.isEmpty() ? std::nullopt : roomHome(home.toUtf8().constData());
        const std::optional<QString> shown = room_lobby_screen::lessonButtonFigure(roster, held);
        QCOMPARE(shown.value_or(QString()), figure);
        // value_or makes a missing figure look like an empty one, so this second check is needed:
        // only a missing home may give no figure.
        QCOMPARE(shown.has_value(), !home.isEmpty());
    }
};

KORVANE_TEST(TestLessonRoomRules)
#include "test_lesson_room_rules.moc"
