/*
 * Checks the rules that bring matches and kept seats onto the boards of a room, the notices that
 * go with them, and the sharing of one dialog between equal notices. Routes and seat plans are
 * table tests, each run once per row of its _data slot. The notice texts are compared directly,
 * and the dialog test holds a promise open by hand so that it can look at the state before and
 * after closing.
 */
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/lobby/board_slot_rules.h"
#include "util/lobby/seat_notice_314.h"
#include "util/lobby/seat_window_once.h"

#include <QTest>

using room_lobby_screen::MatchRoute;

// The tests share no members; each builds its own input, so they can run in any order.
class TestBoardSlotRules : public QObject {
    Q_OBJECT
private slots:
    // The limit is 1 board in a single-game room and 4 in a multi-game room. Below it a match is
    // adopted. At the limit an event seat gives keepSeat, and a match without one gives noBoard.
    void matchRoutes_data()
    {
        QTest::addColumn<bool>("onBoard");
        QTest::addColumn<int>("boards");
        QTest::addColumn<bool>("multiRoom");
        QTest::addColumn<bool>("eventSeat");
        QTest::addColumn<MatchRoute>("route");
        QTest::newRow("first board") << false << 0 << false << false << MatchRoute::adopt;
        // With 1 of 4 boards in use there is room, so without the onBoard check the same match
        // would be adopted twice.
        QTest::newRow("already on a board") << true << 1 << true << false << MatchRoute::already;
        QTest::newRow("single-game room, second, event seat") << false << 1 << false << true << MatchRoute::keepSeat;
        QTest::newRow("single-game room, second") << false << 1 << false << false << MatchRoute::noBoard;
        QTest::newRow("multi-game room, fourth") << false << 3 << true << false << MatchRoute::adopt;
        QTest::newRow("multi-game room, full, event seat") << false << 4 << true << true << MatchRoute::keepSeat;
        QTest::newRow("multi-game room, full") << false << 4 << true << false << MatchRoute::noBoard;
    }
    void matchRoutes()
    {
        QFETCH(bool, onBoard);
        QFETCH(int, boards);
        QFETCH(bool, multiRoom);
        QFETCH(bool, eventSeat);
        QFETCH(MatchRoute, route);
        QCOMPARE(room_lobby_screen::matchRoute(onBoard, boards, multiRoom, eventSeat), route);
    }

    // In these rows open is the smaller of the kept seats and the free boards. The notice is due
    // only when nothing can open and closing a finished board would make room.
    void seatPlans_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("boards");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("multiRoom");
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("notice");
        QTest::newRow("nothing kept") << 0 << 0 << 0 << true << 0 << false;
        // 4 - 3 = 1 board is free, so one seat opens and two go on waiting. No notice is due, as
        // every board is active and there is nothing to close.
        QTest::newRow("three kept, one free") << 3 << 3 << 3 << true << 1 << false;
        QTest::newRow("two kept, empty") << 2 << 0 << 0 << true << 2 << false;
        // One board is finished, 4 - 3 = 1, but it still fills its place until it is closed, so
        // the seat cannot open yet.
        QTest::newRow("four boards, one finished") << 1 << 4 << 3 << true << 0 << true;
        QTest::newRow("four boards, all active") << 1 << 4 << 4 << true << 0 << false;
        QTest::newRow("single-game room, active board") << 1 << 1 << 1 << false << 0 << false;
        // In a single-game room a finished board does not hold the seat back: it opens at once and
        // needs no notice.
        QTest::newRow("single-game room, finished board") << 1 << 1 << 0 << false << 1 << false;
    }
    void seatPlans()
    {
        QFETCH(int, kept);
        QFETCH(int, boards);
        QFETCH(int, active);
        QFETCH(bool, multiRoom);
        QFETCH(int, open);
        QFETCH(bool, notice);
        const room_lobby_screen::SeatPlan plan = room_lobby_screen::pendingSeatPlan(kept, boards, active, multiRoom);
        QCOMPARE(plan.open, open);
        QCOMPARE(plan.notice, notice);
    }

    // A loss needs a finished game, a lost connection in either spelling, and a third argument
    // naming the other colour. 1 goes with black and 2 with white, so "white" with 1 is a loss and
    // "black" with 1 is not.
    void lostByLine()
    {
        QVERIFY(room_lobby_screen::lostByLineWhileAway("finished", "disconnect", "white", 1));
        QVERIFY(room_lobby_screen::lostByLineWhileAway("finished", QStringLiteral("回線切れ"), "black", 2));
        QVERIFY(!room_lobby_screen::lostByLineWhileAway("finished", "disconnect", "black", 1));
        QVERIFY(!room_lobby_screen::lostByLineWhileAway("finished", "resign", "white", 1));
        QVERIFY(!room_lobby_screen::lostByLineWhileAway("playing", "disconnect", "white", 1));
    }

    void texts()
    {
        QCOMPARE(room_lobby_screen::seatKeptText(6), QStringLiteral("指導対局の座席ができました"));
        QCOMPARE(room_lobby_screen::seatKeptText(0), QStringLiteral("対局の座席ができました"));
        QCOMPARE(room_lobby_screen::seatKeptText(std::nullopt), QStringLiteral("対局の座席ができました"));
        QCOMPARE(room_lobby_screen::seatOpenedText(6), QStringLiteral("指導対局の座席ができました。座席の盤を開きました。"));
        QCOMPARE(room_lobby_screen::seatWaitsText(2),
                 QStringLiteral("対局の座席ができました。終わった盤をお閉じになりますと、座席の盤を開きます。"));
        QCOMPARE(seat_notice_314::lobbyNoGameText332(std::nullopt),
                 QStringLiteral("前回の対局はサーバーの再起動により終了しました。"));
        // Text made only of blanks falls back to the same sentence as no text at all; other text
        // is shown trimmed.
        QCOMPARE(seat_notice_314::lobbyNoGameText332(QStringLiteral("  ")),
                 QStringLiteral("前回の対局はサーバーの再起動により終了しました。"));
        QCOMPARE(seat_notice_314::lobbyNoGameText332(QStringLiteral(" 終局済み ")), QStringLiteral("終局済み"));
        // A window needs both the flag and some text left after trimming. Otherwise the answer is
        // nullopt, so a caller can tell no window from an empty one.
        QCOMPARE(seat_notice_314::seatDropWindowText(true, QStringLiteral(" 席を解きました ")),
                 std::optional<QString>(QStringLiteral("席を解きました")));
        QCOMPARE(seat_notice_314::seatDropWindowText(false, QStringLiteral("席を解きました")), std::nullopt);
        QCOMPARE(seat_notice_314::seatDropWindowText(true, QStringLiteral(" ")), std::nullopt);
    }

    // One dialog per text: the second show of an open text answers the first dialog.
    void oneWindowPerText()
    {
        SeatWindowOnce once;
        int shown = 0;
        Promise<std::monostate> first;
        // Stands in for opening a dialog. Each call would return the same pending result, so the
        // counter is what shows whether a second dialog was opened.
        const auto show = [&](const QString&) {
            ++shown;
            return first.pending();
        };
        const Pending<std::monostate> a = once.show(QStringLiteral("席"), show);
        const Pending<std::monostate> b = once.show(QStringLiteral("席"), show);
        QCOMPARE(shown, 1);
        QCOMPARE(once.pending(), QList<QString>{QStringLiteral("席")});
        // Closing the one dialog must settle both callers, although the second call opened
        // nothing. It must also drop the text from the open list, or later notices with the same
        // words would not appear.
        first.resolve({});
        QVERIFY(settled(b));
        QVERIFY(settled(a));
        QVERIFY(once.pending().isEmpty());
        // Closed: the next show opens a new dialog.
        once.show(QStringLiteral("席"), [&](const QString&) {
            ++shown;
            return Pending<std::monostate>::resolved({});
        });
        QCOMPARE(shown, 2);
    }
};

KORVANE_TEST(TestBoardSlotRules)
#include "test_board_slot_rules.moc"
