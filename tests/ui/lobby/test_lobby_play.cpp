#include "localservice/scripted_seat.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "net/lobby/lobby_client.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/game_room_board.h"
#include "ui/game/multi_board_screen.h"
#include "ui/game/realtime_game_screen.h"
#include "ui/lobby/lobby_offers.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/match_offer_dialog.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>

#include <memory>

namespace {

MultiGameScreen* playHost(LobbyRig& rig)
{
    return rig.navigator ? qobject_cast<MultiGameScreen*>(rig.navigator->currentPage()) : nullptr;
}

RealtimeGameScreen* playBoard(LobbyRig& rig)
{
    MultiGameScreen* host = playHost(rig);
    const QList<QWidget*> shown = host ? host->shownBoards() : QList<QWidget*>();
    return shown.isEmpty() ? nullptr : qobject_cast<RealtimeGameScreen*>(shown.first());
}

void playMouse(GameRoomBoard& board, QEvent::Type type, Pt point)
{
    const QPointF at = board.centreOf(point);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, board.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&board, &event);
}

// The moves of the member's first board.
int playMoves(LobbyRig& rig)
{
    if (!rig.screen || rig.screen->state()._slots.isEmpty())
        return -1;
    const std::optional<GameState>& state = rig.screen->state()._slots[0]->session->state();
    return state ? state->moveNo : -1;
}

// The status of a POST of JSON to the local service.
int playPost(const QString& url, const QByteArray& body)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    std::unique_ptr<QNetworkReply> reply(nam.post(request, body));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
        return 0;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

class TestLobbyPlay : public QObject {
    Q_OBJECT
private:
    qint64 _offeredGame = 0;

    // The member seeks in the official room, meets the scripted opponent and confirms:
    // the board of the game opens in the playing host.
    bool seekAndConfirm(LobbyRig& rig, ManualClock& clock)
    {
        // Each step waits on the service, which a loaded machine or a slow build holds up.
        constexpr int kWaitMs = 5000 * kSlowBuildFactor;
        rig.service.offerScriptedOpponent(true);
        if (!rig.enter())
            return false;
        const RoomLobbyState& st = rig.screen->state();
        st._lobby->seek(st._conds);
        if (!QTest::qWaitFor([&] { return rig.screen->offers().dialog(); }, kWaitMs))
            return false;
        MatchOfferDialog* dialog = rig.screen->offers().dialog();
        // The opponent confirms after a second.
        clock.advance(1000);
        if (!QTest::qWaitFor([&] { return dialog->opponentConfirmed(); }, kWaitMs))
            return false;
        _offeredGame = dialog->offer().game;
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return playBoard(rig) && playMoves(rig) == 0; }, kWaitMs) && pressStart(rig);
    }

    // The opponent pressed 開始 already; the member presses it and play begins.
    bool pressStart(LobbyRig& rig)
    {
        constexpr int kWaitMs = 5000 * kSlowBuildFactor;
        RealtimeGameScreen* board = playBoard(rig);
        const auto startShown = [&] {
            return board->toolButtons().contains(qMakePair(QStringLiteral("開始"), true))
                && !board->messageLines().isEmpty()
                && board->messageLines().first().text.startsWith(QStringLiteral("相手方から対局開始がありました。"));
        };
        if (!QTest::qWaitFor(startShown, kWaitMs))
            return false;
        for (QPushButton* button : board->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("開始"))
                QTest::mouseClick(button, Qt::LeftButton);
        const GameSession& session = *rig.screen->state()._slots[0]->session;
        return QTest::qWaitFor([&] { return session.state() && session.state()->status == u"playing"; }, kWaitMs);
    }

private slots:
    // Seek, offer, confirmation, the board, and the first moves with the pen.
    void seekMeetAndPlay()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(seekAndConfirm(rig, clock));
        QVERIFY(!rig.screen->offers().dialog());
        QCOMPARE(rig.received(QStringLiteral("decline")), 0);
        QCOMPARE(rig.screen->state()._slots.size(), 1);
        QVERIFY(!rig.screen->state()._seeking);
        QCOMPARE(rig.screen->state()._slots[0]->opponentName, std::optional<QString>(QStringLiteral("練習相手")));
        // The game the offer announced.
        QCOMPARE(rig.screen->state()._slots[0]->session->gameId(), QString::number(_offeredGame));
        RealtimeGameScreen* board = playBoard(rig);
        QVERIFY(board->titleText().contains(QStringLiteral("（黒番）")));
        QCOMPARE(board->args().color, 1);

        // Black's move with the press-and-hold guard.
        GameRoomBoard& area = *board->boardArea();
        playMouse(area, QEvent::MouseButtonPress, Pt{3, 3});
        clock.advance(320);
        QTest::qWait(20);
        playMouse(area, QEvent::MouseButtonRelease, Pt{3, 3});
        QTRY_COMPARE(playMoves(rig), 1);
        // The opponent answers after its two seconds.
        clock.advance(2000);
        QTRY_COMPARE(playMoves(rig), 2);
        const GameSession& session = *rig.screen->state()._slots[0]->session;
        QCOMPARE(session.moves().size(), 2);
        QCOMPARE(session.moves()[0].x, 3);
        QCOMPARE(session.moves()[0].y, 3);
        QCOMPARE(session.moves()[1].color, 2);
        const int size = session.state()->size;
        QTRY_COMPARE(area.scene().view.board.value(3 + size * 3), 1);
        const SgfMove& answer = session.moves()[1];
        QTRY_COMPARE(area.scene().view.board.value(answer.x + size * answer.y), 2);
    }

    // The local run's request has the scripted opponent offer a game to a member in a room.
    void anOfferOnRequest()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open();
        QVERIFY(rig.started());
        // Not while the scripted opponent is away.
        QCOMPARE(playPost(rig.service.generalBase() + QStringLiteral("/local/scripted_offer"), R"({"member":"taro"})"),
                 400);
        rig.service.offerScriptedOpponent(true);
        QCOMPARE(playPost(rig.service.generalBase() + QStringLiteral("/local/scripted_offer"), R"({"member":"taro"})"),
                 200);
        QTRY_VERIFY(rig.screen->offers().dialog());
        QCOMPARE(rig.screen->offers().dialog()->offer().opponentName, QStringLiteral("練習相手"));
        QCOMPARE(playPost(rig.service.generalBase() + QStringLiteral("/local/scripted_offer"), R"({"member":"誰か"})"),
                 400);
    }

    // The client starts again: the running game reopens its board; once it has ended
    // while the client was away, the next start says so and gives the seat back.
    void rejoinAfterARestart()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(seekAndConfirm(rig, clock));
        const QString game = rig.screen->state()._slots[0]->session->gameId();
        rig.screen->state()._slots[0]->session->client().sendMove(2, 2, 1);
        QTRY_COMPARE(playMoves(rig), 1);

        // The client goes away and comes back.
        rig.navigator.reset();
        QTRY_COMPARE(rig.service.games().lines(game), 0);
        QVERIFY(rig.signIn());
        rig.open();
        QVERIFY(rig.started());
        QTRY_VERIFY(playBoard(rig));
        QCOMPARE(rig.screen->state()._slots[0]->session->gameId(), game);
        QVERIFY(!rig.screen->state()._slots[0]->guardTenG);
        QTRY_COMPARE(playBoard(rig)->boardArea()->scene().view.board.value(2 + 19 * 2), 1);
        QVERIFY(playBoard(rig)->titleText().contains(QStringLiteral("（黒番）")));

        // The game ends while the client is away.
        rig.navigator.reset();
        QTRY_COMPARE(rig.service.games().lines(game), 0);
        clock.advance(2000);
        ScriptedSeat* seat = rig.service.seats().seat(game);
        QVERIFY(seat);
        QCOMPARE(seat->resign(), std::nullopt);
        QVERIFY(rig.signIn());
        rig.open();
        QVERIFY(rig.started());
        QVERIFY(rig.receives(QStringLiteral("leave_game"), 1));
        const Json leave = rig.service.faults().last(QStringLiteral("/lobby/leave_game"))->json();
        QCOMPARE(kvjson::dump(leave), "{\"type\":\"leave_game\",\"game\":" + game.toStdString() + ",\"by_user\":false}");
        QTRY_COMPARE(rig.navigator->snackBar()->currentText(),
                     QStringLiteral("前回の対局は終了していました（在席を回復しました）。"));
        QVERIFY(rig.screen->state()._slots.isEmpty());
        QVERIFY(!playHost(rig));

        // The seat is given back: the next start finds nothing to rejoin.
        rig.navigator.reset();
        QVERIFY(rig.signIn());
        rig.open();
        QVERIFY(rig.started());
        QTest::qWait(200);
        QCOMPARE(rig.received(QStringLiteral("leave_game")), 1);
        QVERIFY(rig.screen->state()._slots.isEmpty());
    }
};

KORVANE_TEST(TestLobbyPlay)
#include "test_lobby_play.moc"
