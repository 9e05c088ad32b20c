#include "localservice/scripted_seat.h"
#include "net/game/game_session.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/multi_board_screen.h"
#include "ui/game/realtime_game_screen.h"
#include "ui/lobby/lobby_matches.h"
#include "ui/lobby/lobby_offers.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_slots.h"
#include "util/async/kv_revision.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/lobby/seat_window_once.h"

#include <QLabel>

#include <memory>
#include <vector>

namespace {

const QString kBoardsFriendly = QStringLiteral("交遊対局室");
const QString kBoardsFree = QStringLiteral("自由対局室");

// The lobby's state, for what the tool bar and the lesson room would set.
RoomLobbyState& boardsState(LobbyRig& rig)
{
    return const_cast<RoomLobbyState&>(rig.screen->state());
}

MultiGameScreen* boardsHost(LobbyRig& rig)
{
    return rig.navigator ? qobject_cast<MultiGameScreen*>(rig.navigator->currentPage()) : nullptr;
}

RealtimeGameScreen* boardsShown(LobbyRig& rig)
{
    MultiGameScreen* host = boardsHost(rig);
    const QList<QWidget*> shown = host ? host->shownBoards() : QList<QWidget*>();
    return shown.isEmpty() ? nullptr : qobject_cast<RealtimeGameScreen*>(shown.first());
}

// The texts of the open dialog; empty without one.
QStringList boardsDialogTexts(LobbyRig& rig)
{
    QStringList texts;
    if (KvDialog* dialog = openDialog(rig.navigator.get()))
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
    return texts;
}

int boardsOpenDialogs(LobbyRig& rig)
{
    int open = 0;
    for (KvDialog* dialog : rig.navigator->findChildren<KvDialog*>())
        open += dialog->isOpen() ? 1 : 0;
    return open;
}

QString boardsSnack(LobbyRig& rig)
{
    return rig.navigator->snackBar()->currentText();
}

// Takes away the notices shown and queued.
void boardsClearSnacks(LobbyRig& rig)
{
    for (int i = 0; i < 20 && !boardsSnack(rig).isEmpty(); ++i)
        rig.navigator->snackBar()->dismissCurrent();
}

// The last "leave_game" the service received.
Json boardsLastLeave(LobbyRig& rig)
{
    const std::optional<LocalRequest> sent = rig.service.faults().last(QStringLiteral("/lobby/leave_game"));
    return sent ? sent->json() : Json();
}

}  // namespace

class TestLobbyBoards : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LobbyRig> _rig;
    std::vector<std::unique_ptr<ScriptedSeat>> _seats;
    MemberBook::Member _other;

    // A fresh rig for the test; its seats go before it.
    LobbyRig& fresh()
    {
        _rig = std::make_unique<LobbyRig>();
        return *_rig;
    }

    // A 9-line game between the rig's member (in `colour`) and 花子, whose chair a
    // scripted seat takes.
    QString game(LobbyRig& rig, int colour = 1)
    {
        _other = rig.service.members().enter(QStringLiteral("花子"));
        GameSetup setup;
        setup.size = 9;
        setup.blackId = colour == 1 ? rig.user.id : _other.id;
        setup.blackName = colour == 1 ? rig.user.name : _other.name;
        setup.whiteId = colour == 1 ? _other.id : rig.user.id;
        setup.whiteName = colour == 1 ? _other.name : rig.user.name;
        const QString id = rig.service.games().createGame(setup);
        _seats.push_back(std::make_unique<ScriptedSeat>(rig.service.games(), id, 3 - colour));
        return id;
    }

    ScriptedSeat* seatOf(const QString& id)
    {
        for (const auto& seat : _seats)
            if (seat->gameId() == id)
                return seat.get();
        return nullptr;
    }

    // The server reports a match for `id`.
    void matched(LobbyRig& rig, const QString& id, int colour = 1, bool eventSeat = false, qint64 room = 2)
    {
        Json m{{"type", "matched"},
               {"game", kvjson::fromQString(id)},
               {"your_color", colour},
               {"opponent", kvjson::fromQString(QString::number(_other.id))},
               {"opponent_name", "花子"},
               {"room", room}};
        if (eventSeat)
            m["event_seat"] = true;
        rig.service.lobby().sendTo(rig.uid(), m);
    }

    // The server reports games still held for the member, as at a new login.
    void rejoin(LobbyRig& rig, const QString& id, int colour)
    {
        rig.service.lobby().sendTo(
            rig.uid(), Json{{"type", "online_ok"},
                            {"uid", kvjson::fromQString(rig.uid())},
                            {"games", {{{"game", kvjson::fromQString(id)}, {"my_color", colour}, {"opponent", "u2"}}}}});
    }

private slots:
    void cleanup()
    {
        _seats.clear();
        _rig.reset();
    }

    // A match makes a board and pushes the host; the title names the member's colour; a
    // second match in a room of several games becomes the board shown.
    void matchesOpenBoards()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "queued"}});
        QTRY_VERIFY(rig.screen->state()._seeking);
        // White first: black is to move there.
        const QString first = game(rig, 2);
        matched(rig, first, 2);
        QTRY_VERIFY(boardsHost(rig));
        QCOMPARE(rig.screen->state()._slots.size(), 1);
        QVERIFY(rig.screen->state()._boardsOpen);
        QVERIFY(!rig.screen->state()._seeking);
        QCOMPARE(rig.screen->state()._slots[0]->opponentName, std::optional<QString>(QStringLiteral("花子")));
        QTRY_VERIFY(boardsShown(rig) && boardsShown(rig)->titleText().contains(QStringLiteral("（白番）")));
        QCOMPARE(boardsHost(rig)->shownKeys(), QStringList{QStringLiteral("mplay-") + first});

        const QString second = game(rig, 1);
        matched(rig, second, 1);
        QTRY_COMPARE(rig.screen->state()._slots.size(), 2);
        QCOMPARE(boardsHost(rig)->index(), 1);
        QCOMPARE(boardsHost(rig)->shownKeys(), QStringList{QStringLiteral("mplay-") + second});
        QTRY_VERIFY(boardsShown(rig)->titleText().contains(QStringLiteral("（黒番）")));
        // The states that follow keep the board where the member is to move.
        QTest::qWait(200);
        QCOMPARE(boardsHost(rig)->index(), 1);
        // The same match again changes nothing.
        const int revision = rig.screen->state()._slotsRev->value();
        matched(rig, second, 1);
        QTest::qWait(100);
        QCOMPARE(rig.screen->state()._slots.size(), 2);
        QCOMPARE(rig.screen->state()._slotsRev->value(), revision);

        // Back in the lobby: the study span again, the roster and the games.
        const int spans = rig.received(QStringLiteral("review_span"));
        const int lists = rig.received(QStringLiteral("list"));
        QVERIFY(rig.navigator->pop());
        QTRY_VERIFY(!rig.screen->state()._boardsOpen);
        QVERIFY(rig.receives(QStringLiteral("review_span"), spans + 1));
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        QCOMPARE(rig.screen->state()._slots.size(), 2);
    }

    void aMatchClosesItsOfferWithoutDecline()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const QString id = game(rig);
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "match_offer"}, {"oid", 4}, {"game", id.toLongLong()},
                                                   {"your_color", 1}, {"opponent_name", "花子"}});
        QTRY_VERIFY(rig.screen->offers().dialog());
        matched(rig, id);
        QTRY_VERIFY(!rig.screen->offers().dialog());
        QTRY_VERIFY(boardsHost(rig));
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("decline")), 0);
        QVERIFY(!rig.screen->state()._offerGame);
    }

    // Where only one game may be played, a second match waits as a seat only when it is
    // an event seat; otherwise the member is told that its board could not open, and
    // nothing is sent for it.
    void aSecondMatchWhereOneGameIsPlayed()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFree));
        const QString first = game(rig);
        matched(rig, first, 1, false, 1);
        QTRY_VERIFY(boardsHost(rig));
        const QStringList before = rig.service.lobby().receivedTypes();

        const QString plain = game(rig);
        matched(rig, plain, 1, false, 1);
        QTRY_COMPARE(boardsSnack(rig),
                     QStringLiteral("この対局室では一度に一局だけのため、新しい対局の盤を開けませんでした。"));
        QCOMPARE(rig.screen->state()._slots.size(), 1);
        QVERIFY(rig.screen->state()._pendingSeats.isEmpty());
        QCOMPARE(rig.service.lobby().receivedTypes(), before);

        const QString seat = game(rig);
        matched(rig, seat, 1, true, 1);
        QTRY_COMPARE(rig.screen->state()._pendingSeats.size(), 1);
        QCOMPARE(rig.screen->state()._slots.size(), 1);
        QTest::qWait(100);
        QCOMPARE(boardsOpenDialogs(rig), 0);

        // The first game ends: the kept seat takes its place, and the member is told.
        QCOMPARE(seatOf(first)->resign(), std::nullopt);
        QTRY_COMPARE(rig.screen->state()._slots.size(), 2);
        QVERIFY(rig.screen->state()._pendingSeats.isEmpty());
        QTRY_VERIFY(boardsDialogTexts(rig).contains(QStringLiteral("対局の座席ができました。座席の盤を開きました。")));
        QCOMPARE(boardsHost(rig)->shownKeys(), QStringList{QStringLiteral("mplay-") + seat});
    }

    // Four boards: a fifth match is said and dropped, an event seat is kept; a finished
    // board's seat notice comes once; closing the finished board opens the seat.
    void fourBoardsAndAKeptSeat()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        QStringList ids;
        for (int i = 0; i < 4; ++i) {
            ids << game(rig);
            matched(rig, ids.last());
            QTRY_COMPARE(rig.screen->state()._slots.size(), i + 1);
        }
        const QString fifth = game(rig);
        matched(rig, fifth);
        QTRY_COMPARE(boardsSnack(rig), QStringLiteral("盤が４面とも使われているため、新しい対局の盤を開けませんでした。"));
        QCOMPARE(rig.screen->state()._slots.size(), 4);

        const QString kept = game(rig);
        matched(rig, kept, 1, true);
        QTRY_COMPARE(rig.screen->state()._pendingSeats.size(), 1);
        QTest::qWait(100);
        QCOMPARE(boardsOpenDialogs(rig), 0);

        QCOMPARE(seatOf(ids[1])->resign(), std::nullopt);
        QTRY_VERIFY(boardsDialogTexts(rig).contains(QStringLiteral("対局の座席ができました。終わった盤をお閉じになりますと、座席の盤を開きます。")));
        QVERIFY(rig.screen->state()._seatNoticed.contains(kept));
        QCOMPARE(rig.screen->state()._slots.size(), 4);
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        QTRY_COMPARE(boardsOpenDialogs(rig), 0);
        rig.screen->boardSlots().openPendingSeat();
        QTest::qWait(100);
        QCOMPARE(boardsOpenDialogs(rig), 0);

        // The member leaves the finished board.
        const std::shared_ptr<GameSlot> finished = rig.screen->state()._slots[1];
        QVERIFY(finished->session->finished());
        boardsHost(rig)->args().onRelease(finished);
        QVERIFY(rig.receives(QStringLiteral("leave_game"), 1));
        QCOMPARE(kvjson::dump(boardsLastLeave(rig)), "{\"type\":\"leave_game\",\"game\":" + ids[1].toStdString() + "}");
        QTRY_COMPARE(rig.screen->state()._slots.size(), 4);
        QCOMPARE(rig.screen->state()._slots.last()->session->gameId(), kept);
        QTRY_VERIFY(boardsDialogTexts(rig).contains(QStringLiteral("対局の座席ができました。座席の盤を開きました。")));
    }

    // A rejoined game opens its board at its first state, or after 4 s without one.
    void rejoinedGamesOpenAtTheirFirstState()
    {
        ManualClock clock;
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const QString running = game(rig);
        rejoin(rig, running, 1);
        QTRY_COMPARE(rig.screen->state()._slots.size(), 1);
        QTRY_VERIFY(boardsHost(rig));
        QVERIFY(!rig.screen->state()._slots[0]->guardTenG);
        QVERIFY(rig.navigator->pop());
        QTRY_VERIFY(!rig.screen->state()._boardsOpen);

        const QString silent = game(rig);
        rig.service.games().faults(silent).silentJoins = 1;
        rejoin(rig, silent, 1);
        QTRY_COMPARE(rig.screen->state()._slots.size(), 2);
        QTest::qWait(100);
        QVERIFY(!boardsHost(rig));
        clock.advance(3999);
        QTest::qWait(50);
        QVERIFY(!boardsHost(rig));
        clock.advance(1);
        QTRY_VERIFY(boardsHost(rig));
    }

    // A rejoined game lost by a lost line while the member was away: the notice, and the
    // seat is given back.
    void aGameLostByTheLineIsNotReopened()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const QString id = game(rig);
        QVERIFY(rig.service.games().loseByLine(id, 1));
        rejoin(rig, id, 1);
        QTRY_COMPARE(boardsSnack(rig),
                     QStringLiteral("前回の対局は回線切れ負けで終了しました。結果はロビーの[棋譜]からご確認下さい。"));
        QVERIFY(rig.receives(QStringLiteral("leave_game"), 1));
        QCOMPARE(boardsLastLeave(rig)["by_user"].dump(), std::string("false"));
        QTRY_VERIFY(rig.screen->state()._slots.isEmpty());
        QVERIFY(!boardsHost(rig));
    }

    void aGameNoLongerPlayedIsGivenBack()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const int lists = rig.received(QStringLiteral("list"));
        rejoin(rig, QStringLiteral("777"), 0);
        QVERIFY(rig.receives(QStringLiteral("leave_game"), 1));
        QCOMPARE(kvjson::dump(boardsLastLeave(rig)), std::string(R"({"type":"leave_game","game":777,"by_user":false})"));
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        QTRY_COMPARE(boardsSnack(rig), QStringLiteral("前回の対局は終了していました（在席を回復しました）。"));
        QVERIFY(rig.screen->state()._slots.isEmpty());
    }

    void aRejoinWithFourBoardsIsDropped()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        for (int i = 0; i < 4; ++i) {
            matched(rig, game(rig));
            QTRY_COMPARE(rig.screen->state()._slots.size(), i + 1);
        }
        rejoin(rig, game(rig, 2), 2);
        QTest::qWait(200);
        QCOMPARE(rig.screen->state()._slots.size(), 4);
        QCOMPARE(rig.received(QStringLiteral("leave_game")), 0);
    }

    // Two boards that the server drops with one seat-drop text: one dialog, and both
    // boards go once it is closed.
    void droppedSeatsShareOneDialog()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const QString a = game(rig);
        const QString b = game(rig);
        for (const QString& id : {a, b}) {
            GameFaults& faults = rig.service.games().faults(id);
            faults.noGame = QStringLiteral("大会の座席を解きました。");
            faults.seatDrop = true;
            matched(rig, id);
        }
        QTRY_VERIFY(boardsDialogTexts(rig).contains(QStringLiteral("大会の座席を解きました。")));
        QTest::qWait(200);
        QCOMPARE(boardsOpenDialogs(rig), 1);
        QCOMPARE(rig.screen->state()._slots.size(), 2);
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        QTRY_VERIFY(rig.screen->state()._slots.isEmpty());
        QVERIFY(rig.receives(QStringLiteral("leave_game"), 2));
        QCOMPARE(boardsLastLeave(rig)["by_user"].dump(), std::string("false"));
        // The host has nothing left to show.
        QTRY_VERIFY(!boardsHost(rig));
    }

    // Without a seat-drop text and with the host closed, the no-game text for 2 s.
    void aGoneGameInTheLobby()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const QString id = game(rig);
        rig.service.games().faults(id).noGame = QString();
        rejoin(rig, id, 1);
        QTRY_COMPARE(boardsSnack(rig), QStringLiteral("前回の対局はサーバーの再起動により終了しました。"));
        QTRY_VERIFY(rig.screen->state()._slots.isEmpty());
        QVERIFY(!boardsHost(rig));
    }

    // A game that ends while the member is in the lobby leaves no board behind.
    void aGameEndingInTheLobbyLeavesNoBoard()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const QString id = game(rig);
        rejoin(rig, id, 1);
        QTRY_VERIFY(boardsHost(rig));
        QVERIFY(rig.navigator->pop());
        QTRY_VERIFY(!rig.screen->state()._boardsOpen);
        QCOMPARE(seatOf(id)->resign(), std::nullopt);
        QTRY_VERIFY(rig.screen->state()._slots.isEmpty());
        QVERIFY(rig.receives(QStringLiteral("leave_game"), 1));
        QCOMPARE(boardsLastLeave(rig)["by_user"].dump(), std::string("false"));
    }

    // A finished board stays in an open host; closing the host releases it by the member.
    void closingTheHostReleasesFinishedBoards()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFriendly));
        const QString a = game(rig);
        const QString b = game(rig);
        matched(rig, a);
        matched(rig, b);
        QTRY_COMPARE(rig.screen->state()._slots.size(), 2);
        QCOMPARE(seatOf(a)->resign(), std::nullopt);
        QTRY_VERIFY(rig.screen->state()._slots[0]->session->finished());
        QTest::qWait(100);
        QCOMPARE(rig.screen->state()._slots.size(), 2);
        QVERIFY(rig.navigator->pop());
        QTRY_COMPARE(rig.screen->state()._slots.size(), 1);
        QVERIFY(rig.receives(QStringLiteral("leave_game"), 1));
        QCOMPARE(kvjson::dump(boardsLastLeave(rig)), "{\"type\":\"leave_game\",\"game\":" + a.toStdString() + "}");
        QCOMPARE(rig.screen->state()._slots[0]->session->gameId(), b);
    }

    // The chain: A is challenged, B who left is skipped, C follows A's cancellation.
    void challengeChain()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        for (const char* uid : {"rA", "rC"})
            rig.service.lobby().residents().addMember(
                2, Json{{"uid", uid}, {"name", std::string("名") + uid}, {"status", "online"}});
        rig.open(kBoardsFriendly);
        QVERIFY(rig.started());
        RoomLobbyState& st = boardsState(rig);
        st._chainMode = true;
        st._challengeQueue = {QStringLiteral("rA"), QStringLiteral("rB"), QStringLiteral("rC")};
        rig.screen->matches().challengeNext();
        QCOMPARE(boardsSnack(rig), QStringLiteral("名rAさんへ指定対局を申請します。"));
        QVERIFY(rig.receives(QStringLiteral("challenge"), 1));
        QCOMPARE(rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json()["to"].get<std::string>(),
                 std::string("rA"));
        rig.navigator->snackBar()->dismissCurrent();

        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "match_cancelled"}, {"reason", "辞退されました"}});
        QVERIFY(rig.receives(QStringLiteral("challenge"), 2));
        QCOMPARE(rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json()["to"].get<std::string>(),
                 std::string("rC"));
        QVERIFY(st._challengeQueue.isEmpty());
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "match_cancelled"}});
        QTest::qWait(200);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 2);
    }

    void challengesThatGoNowhere()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(kBoardsFree));
        // An error or a cancellation without a chain challenges nobody.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "error"}, {"error", "混み合っています"}});
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "match_cancelled"}});
        QTest::qWait(200);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 0);
        // Oneself.
        LobbyPlayer me;
        me.uid = rig.screen->myUid();
        me.name = QStringLiteral("わたし");
        rig.screen->matches().challengeDialog(me);
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 0);
        // A board open where one game is played.
        matched(rig, game(rig), 1, false, 1);
        QTRY_COMPARE(rig.screen->state()._slots.size(), 1);
        boardsClearSnacks(rig);
        LobbyPlayer other;
        other.uid = QStringLiteral("rX");
        other.name = QStringLiteral("他");
        rig.screen->matches().challengeDialog(other);
        QCOMPARE(boardsSnack(rig), QStringLiteral("対局中（離席）です。盤へ戻るか、終局後にどうぞ。"));
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 0);
    }

    // In the lesson room a teacher challenges at once; others send the application they
    // chose, and nothing when they give up.
    void lessonRoomChallenges()
    {
        LobbyRig& rig = fresh();
        QVERIFY(rig.enter(QStringLiteral("指導対局室")));
        RoomLobbyState& st = boardsState(rig);
        LobbyPlayer teacher;
        teacher.uid = QStringLiteral("rT");
        teacher.name = QStringLiteral("先生");
        std::optional<Json> answer;
        int asked = 0;
        rig.screen->matches().lessonApply = [&](const LobbyPlayer&) {
            ++asked;
            return Pending<std::optional<Json>>::resolved(answer);
        };
        st._lessonHome = Json{{"role", "pro"}};
        rig.screen->matches().challengeDialog(teacher);
        QVERIFY(rig.receives(QStringLiteral("challenge"), 1));
        QCOMPARE(asked, 0);
        QVERIFY(!rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json().contains("lesson"));

        st._lessonHome = Json{{"role", "member"}};
        rig.screen->matches().challengeDialog(teacher);
        QTRY_COMPARE(asked, 1);
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 1);
        answer = Json{{"kind", "walkin"}, {"minutes", 20}, {"with_comment", false}};
        rig.screen->matches().challengeDialog(teacher);
        QVERIFY(rig.receives(QStringLiteral("challenge"), 2));
        QCOMPARE(kvjson::dump(rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json()["lesson"]),
                 std::string(R"({"kind":"walkin","minutes":20,"with_comment":false})"));
    }
};

KORVANE_TEST(TestLobbyBoards)
#include "test_lobby_boards.moc"
