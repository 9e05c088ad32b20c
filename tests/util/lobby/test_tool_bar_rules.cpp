/*
 * Checks when the lobby's tool bar lets a member play, study, watch or search game records. Each
 * rule is a plain function of the member type, the room number and the boards in use, so the tests
 * pass values in and compare the answer. The result of observerToolsEnabled feeds studyEnabled,
 * and the study test follows that path. A missing member type is an empty string and a missing
 * room is nullopt.
 */
#include "support/test_registry.h"
#include "util/lobby/tool_bar_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestToolBarRules : public QObject {
    Q_OBJECT
private slots:
    void play_data()
    {
        QTest::addColumn<bool>("away");
        QTest::addColumn<bool>("canPlay");
        QTest::addColumn<bool>("lessonPro");
        QTest::addColumn<int>("boards");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("enabled");
        // The base case; the next three rows each add one reason that blocks play even with no
        // board open.
        QTest::newRow("free to play") << false << true << false << 0 << false << true;
        QTest::newRow("resting") << true << true << false << 0 << true << false;
        QTest::newRow("may not play here") << false << false << false << 0 << true << false;
        QTest::newRow("teacher in the lesson room") << false << true << true << 0 << true << false;
        // One open board is already the limit outside multi-game rooms.
        QTest::newRow("one board, single-game room") << false << true << false << 1 << false << false;
        // In a multi-game room a further game may start with three boards open, but not with four.
        QTest::newRow("three boards, multi-game room") << false << true << false << 3 << true << true;
        QTest::newRow("four boards, multi-game room") << false << true << false << 4 << true << false;
    }
    void play()
    {
        QFETCH(bool, away);
        QFETCH(bool, canPlay);
        QFETCH(bool, lessonPro);
        QFETCH(int, boards);
        QFETCH(bool, multi);
        QFETCH(bool, enabled);
        QCOMPARE(room_lobby_screen::playEnabled(away, canPlay, lessonPro, boards, multi), enabled);
    }

    void study_data()
    {
        QTest::addColumn<QString>("memberType");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("regular, official") << u"regular"_s << 0 << true;
        // A free member gets the tools in room 1 but not in rooms 0 and 2.
        QTest::newRow("free, free room") << u"free"_s << 1 << true;
        QTest::newRow("free, friendly room") << u"free"_s << 2 << false;
        QTest::newRow("free, official room") << u"free"_s << 0 << false;
        // A member without a type is not treated as a regular one.
        QTest::newRow("none, friendly room") << QString() << 2 << false;
    }
    void study()
    {
        QFETCH(QString, memberType);
        QFETCH(int, room);
        QFETCH(bool, enabled);
        const bool tools = room_lobby_screen::observerToolsEnabled(memberType, room);
        QCOMPARE(tools, enabled);
        // The other arguments are all favourable here, so the answer must follow the tools flag
        // alone.
        QCOMPARE(room_lobby_screen::studyEnabled(1, false, true, tools), enabled);
        // With the tools granted, each of these calls spoils one other argument: the first must be
        // 1, so both 2 and 0 fail, the second must be false and the third true. They do not depend
        // on the row.
        QVERIFY(!room_lobby_screen::studyEnabled(2, false, true, true));
        QVERIFY(!room_lobby_screen::studyEnabled(0, false, true, true));
        QVERIFY(!room_lobby_screen::studyEnabled(1, true, true, true));
        QVERIFY(!room_lobby_screen::studyEnabled(1, false, false, true));
    }

    void watching()
    {
        // The lesson room lets nobody watch; the professional rooms everyone but free members.
        QVERIFY(!room_lobby_screen::canObserveHere(6, u"regular"_s));
        QVERIFY(room_lobby_screen::canObserveHere(9, u"regular"_s));
        QVERIFY(!room_lobby_screen::canObserveHere(9, u"free"_s));
        // No member type is refused here just as "free" is.
        QVERIFY(!room_lobby_screen::canObserveHere(9, QString()));
        // Outside these special rooms the member type does not matter, and neither does it when
        // the room is unknown.
        QVERIFY(room_lobby_screen::canObserveHere(0, QString()));
        QVERIFY(room_lobby_screen::canObserveHere(std::nullopt, u"free"_s));
        // The first argument must be true, and at least one of the two counts above zero: 0 and 1
        // will do, as will 2 and 0.
        QVERIFY(!room_lobby_screen::observeEnabled(true, 0, 0));
        QVERIFY(room_lobby_screen::observeEnabled(true, 0, 1));
        QVERIFY(room_lobby_screen::observeEnabled(true, 2, 0));
        QVERIFY(!room_lobby_screen::observeEnabled(false, 2, 1));
    }

    void others()
    {
        QVERIFY(room_lobby_screen::kifuSearchEnabled(u"regular"_s));
        QVERIFY(!room_lobby_screen::kifuSearchEnabled(u"free"_s));
        QVERIFY(!room_lobby_screen::kifuSearchEnabled(QString()));
        // The same ids that carry the multiGame flag in the table of real-time rooms.
        for (int room : {0, 2, 3, 5, 6})
            QVERIFY(room_lobby_screen::isMultiGameRoom(room));
        for (int room : {1, 4, 9, 10})
            QVERIFY(!room_lobby_screen::isMultiGameRoom(room));
        // An unknown room counts as a single-game room, which gives the tighter board limit.
        QVERIFY(!room_lobby_screen::isMultiGameRoom(std::nullopt));
    }
};

KORVANE_TEST(TestToolBarRules)
#include "test_tool_bar_rules.moc"
