#include "net/game/game_session.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/multi_board_screen.h"
#include "ui/game/realtime_game_screen.h"
#include "net/game/game_room.h"
#include "net/game/game_room_records.h"
#include "support/dialog_probe.h"
#include "ui/game/game_info_panel.h"
#include "ui/game/game_room_hand_offs.h"
#include "ui/lobby/lobby_banners.h"
#include "ui/lobby/lobby_basic_info_card.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_observe.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "util/json/json.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

MultiObserveScreen* watchHost(LobbyRig& rig)
{
    return rig.navigator ? qobject_cast<MultiObserveScreen*>(rig.navigator->currentPage()) : nullptr;
}

RealtimeGameScreen* watchShown(LobbyRig& rig)
{
    MultiObserveScreen* host = watchHost(rig);
    const QList<QWidget*> shown = host ? host->shownBoards() : QList<QWidget*>();
    return shown.isEmpty() ? nullptr : qobject_cast<RealtimeGameScreen*>(shown.first());
}

QPushButton* watchButton(QWidget* in, const QString& label)
{
    for (QPushButton* button : in->findChildren<QPushButton*>())
        if (button->text() == label && button->isVisible())
            return button;
    return nullptr;
}

// The game of the last message of that type the service received; -1 without one.
qint64 watchLastGame(LobbyRig& rig, const QString& type)
{
    const std::optional<LocalRequest> sent = rig.service.faults().last(QStringLiteral("/lobby/") + type);
    const Json message = sent ? sent->json() : Json();
    return message.is_object() && message.contains("game") && message["game"].is_number_integer()
        ? message["game"].get<qint64>()
        : -1;
}

int watchSent(LobbyRig& rig, const QString& type)
{
    return rig.service.faults().count(QStringLiteral("/lobby/") + type);
}

// A page that takes the lobby's place.
class WatchBlankPage : public KvPage {};

// A tap on the game's row of the games panel.
bool watchTap(LobbyRig& rig, qint64 id)
{
    LobbyTable* table = rig.screen->gamesPanel()->table();
    const QString key = QStringLiteral("game-") + QString::number(id);
    if (table->model()->indexOf(key) < 0)
        return false;
    emit table->tapped(key);
    spinEvents();
    return true;
}

// Moves the lobby to `room` through the room-move dialog of the basic information card.
bool watchMoveTo(LobbyRig& rig, const QString& room)
{
    QTest::mouseClick(rig.screen->basicInfoCard()->roomMoveButton(), Qt::LeftButton);
    KvDialog* dialog = openDialog(rig.navigator.get());
    auto* entry = dialog ? dialog->findChild<QRadioButton*>(room) : nullptr;
    if (!entry)
        return false;
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
    spinEvents();
    return rig.screen->state()._room == room;
}

}  // namespace

class TestLobbyObserve : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LobbyRig> _rig;

    // The member's lobby in the official room with the listed games: each running one is
    // a real game of the service between 花子 and 次郎 under its listed id (the game
    // server forgets a game marked "gone" once it is listed); "finished" ends the game.
    LobbyRig& lobbyWith(const QList<std::pair<qint64, QString>>& games, qint64 room = 0,
                        const QString& roomName = QStringLiteral("公式対局室"),
                        const QString& memberType = QStringLiteral("regular"))
    {
        _rig = std::make_unique<LobbyRig>();
        LobbyRig& rig = *_rig;
        if (!rig.listen() || !rig.signIn())
            return rig;
        const MemberBook::Member black = rig.service.members().enter(QStringLiteral("花子"));
        const MemberBook::Member white = rig.service.members().enter(QStringLiteral("次郎"));
        for (const auto& [id, kind] : games) {
            if (kind != u"gone") {
                GameSetup setup;
                setup.size = 9;
                setup.blackId = black.id;
                setup.blackName = black.name;
                setup.whiteId = white.id;
                setup.whiteName = white.name;
                rig.service.games().createGame(setup, QString::number(id));
            }
            rig.service.lobby().residents().addGame(room, Json{{"game", id},
                                                            {"black", "花子"},
                                                            {"white", "次郎"},
                                                            {"size", 9},
                                                            {"finished", kind == u"finished"}});
            if (kind == u"gone")
                rig.service.games().removeGame(QString::number(id));
        }
        rig.open(roomName, 1100, 800, memberType);
        return rig;
    }

    // The host closed by the board's "ロビー": the lobby is shown again, its sessions kept.
    static bool backInTheLobby(LobbyRig& rig)
    {
        QPushButton* lobby = watchButton(watchShown(rig), QStringLiteral("ロビー"));
        if (!lobby || !lobby->isEnabled())
            return false;
        lobby->click();
        return waitedBack(rig);
    }

    // The host's page has gone and the lobby has taken in its closing.
    static bool waitedBack(LobbyRig& rig)
    {
        return QTest::qWaitFor([&rig] { return !rig.screen->state()._observeOpen; }, 5000)
            && rig.navigator->currentPage() == rig.screen.data();
    }

    static bool press(LobbyRig& rig, const QString& label)
    {
        QPushButton* button = rig.screen->toolBar()->button(label);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        spinEvents();
        return true;
    }

private slots:
    void cleanup() { _rig.reset(); }

    // "観戦" on a running game tells the lobby server, opens the watching host on the game
    // and watches it as an observer; the board's "退席" stops watching, tells the server,
    // and the host closes with its last board.
    void watchingARunningGameAndLeavingIt()
    {
        LobbyRig& rig = lobbyWith({{4101, QStringLiteral("running")}});
        QVERIFY(rig.started());
        QVERIFY(!rig.screen->toolBar()->button(QStringLiteral("観戦"))->isEnabled());
        QVERIFY(watchTap(rig, 4101));
        QVERIFY(rig.screen->toolBar()->button(QStringLiteral("検討"))->isEnabled());
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QVERIFY(rig.receives(QStringLiteral("observe"), 1));
        QCOMPARE(watchLastGame(rig, QStringLiteral("observe")), 4101);
        QTRY_VERIFY(watchHost(rig));
        QVERIFY(rig.screen->state()._observeOpen);
        QCOMPARE(rig.screen->state()._observed.size(), 1);
        GameSession* session = rig.screen->state()._observed.first();
        QCOMPARE(session->gameId(), QStringLiteral("4101"));
        QCOMPARE(session->color(), 0);
        QTRY_VERIFY(session->state().has_value());
        QCOMPARE(watchHost(rig)->shownKeys(), QStringList{QStringLiteral("multi-4101")});
        QTRY_VERIFY(watchShown(rig));

        const int spans = watchSent(rig, QStringLiteral("review_span"));
        const int lists = watchSent(rig, QStringLiteral("list"));
        // The tool strip is made again once the board's tools have their actions.
        QTRY_VERIFY(watchButton(watchShown(rig), QStringLiteral("退席")));
        QPushButton* leave = watchButton(watchShown(rig), QStringLiteral("退席"));
        QVERIFY(leave && leave->isEnabled());
        leave->click();
        QVERIFY(rig.receives(QStringLiteral("unobserve"), 1));
        QCOMPARE(watchLastGame(rig, QStringLiteral("unobserve")), 4101);
        QVERIFY(rig.screen->state()._observed.isEmpty());
        QVERIFY(waitedBack(rig));
        // The host's closing: the review span again, the selection cleared, the roster asked for.
        QVERIFY(rig.receives(QStringLiteral("review_span"), spans + 1));
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        QVERIFY(rig.screen->state()._selGames.isEmpty());
        QVERIFY(!rig.screen->banners()->watchingBanner()->isVisible());
    }

    // A finished game is watched over the game link only, yet leaving it still tells the
    // lobby server; "検討" opens the host with that board as the study target.
    void aFinishedGameForAStudy()
    {
        LobbyRig& rig = lobbyWith({{4201, QStringLiteral("finished")}});
        QVERIFY(rig.started());
        QVERIFY(watchTap(rig, 4201));
        QVERIFY(press(rig, QStringLiteral("検討")));
        QTRY_VERIFY(watchHost(rig));
        QCOMPARE(watchHost(rig)->args().reviewGameId, std::optional<QString>(QStringLiteral("4201")));
        QCOMPARE(watchSent(rig, QStringLiteral("observe")), 0);
        rig.screen->observe().closeObserve349(rig.screen->state()._observed.first());
        QVERIFY(rig.receives(QStringLiteral("unobserve"), 1));
        QCOMPARE(watchLastGame(rig, QStringLiteral("unobserve")), 4201);
        QCOMPARE(watchSent(rig, QStringLiteral("observe")), 0);
    }

    // Back in the lobby the watched games go on under a banner whose "盤へ戻る" reopens
    // the host at the board shown last, without a new word to the server; a third game
    // adds a board.
    void backToTheBoards()
    {
        LobbyRig& rig = lobbyWith({{4301, QStringLiteral("running")}, {4302, QStringLiteral("running")},
                                   {4303, QStringLiteral("running")}});
        QVERIFY(rig.started());
        QVERIFY(watchTap(rig, 4301));
        QVERIFY(watchTap(rig, 4302));
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QTRY_VERIFY(watchHost(rig) && watchShown(rig));
        QCOMPARE(watchSent(rig, QStringLiteral("observe")), 2);
        QCOMPARE(watchLastGame(rig, QStringLiteral("observe")), 4302);
        watchHost(rig)->step(1);
        QTRY_COMPARE(rig.screen->state()._observeCurrent, std::optional<QString>(QStringLiteral("4302")));

        QVERIFY(backInTheLobby(rig));
        QCOMPARE(rig.screen->state()._observed.size(), 2);
        QTRY_VERIFY(rig.screen->banners()->watchingBanner()->isVisible());
        QCOMPARE(rig.screen->banners()->watchingText(),
                 QStringLiteral("観戦中：2局の盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。"));
        // Nothing selected: "観戦" is there for the games watched.
        QVERIFY(rig.screen->state()._selGames.isEmpty());
        QVERIFY(rig.screen->toolBar()->button(QStringLiteral("観戦"))->isEnabled());

        QPushButton* back = rig.screen->banners()->watchingButton();
        QVERIFY(back);
        back->click();
        QTRY_VERIFY(watchHost(rig) && watchShown(rig));
        QCOMPARE(watchHost(rig)->shownKeys(), QStringList{QStringLiteral("multi-4302")});
        QCOMPARE(watchSent(rig, QStringLiteral("observe")), 2);
        QVERIFY(!rig.screen->banners()->watchingBanner()->isVisible());
        // While the host is open the launcher does nothing.
        rig.screen->observe().observeMulti({4303});
        QCOMPARE(rig.screen->state()._observed.size(), 2);

        QVERIFY(backInTheLobby(rig));
        QVERIFY(watchTap(rig, 4303));
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QTRY_VERIFY(watchHost(rig) && watchShown(rig));
        QCOMPARE(rig.screen->state()._observed.size(), 3);
        QCOMPARE(watchHost(rig)->shownKeys(), QStringList{QStringLiteral("multi-4303")});
        QCOMPARE(watchSent(rig, QStringLiteral("observe")), 3);
        QCOMPARE(watchLastGame(rig, QStringLiteral("observe")), 4303);
    }

    // A watched board is named after the room its game was listed in, also after the
    // lobby moved to another room: its title cell, and the study it opens.
    void aWatchedGameKeepsItsRoom()
    {
        LobbyRig& rig = lobbyWith({{4701, QStringLiteral("running")}});
        QVERIFY(rig.started());
        QVERIFY(watchTap(rig, 4701));
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QTRY_VERIFY(watchHost(rig) && watchShown(rig));
        QVERIFY(backInTheLobby(rig));
        QVERIFY(watchMoveTo(rig, QStringLiteral("交遊対局室")));
        QPushButton* back = rig.screen->banners()->watchingButton();
        QVERIFY(back);
        back->click();
        QTRY_VERIFY(watchHost(rig) && watchShown(rig));
        RealtimeGameScreen* board = watchShown(rig);
        QCOMPARE(board->args().roomName, QStringLiteral("公式対局室"));
        QTRY_VERIFY(board->room()._state.has_value());
        QCOMPARE(board->infoPanel()->title(), QStringLiteral("公式対局"));
        const GameState state = *board->room()._state;
        QCOMPARE(game_room_records::roomLabelOf(board->handOffs().factsOf(state)),
                 std::optional<QString>(QStringLiteral("公式対局室")));
        // Stopping to watch lets go of the game's room.
        rig.screen->observe().closeObserve349(rig.screen->state()._observed.first());
        QVERIFY(rig.screen->state()._observedRooms.isEmpty());
    }

    // A free member watches one game at a time: a second one is refused with a notice.
    void aFreeMemberWatchesOneGame()
    {
        LobbyRig& rig = lobbyWith({{4401, QStringLiteral("running")}, {4402, QStringLiteral("running")}}, 1,
                                  QStringLiteral("自由対局室"), QStringLiteral("free"));
        QVERIFY(rig.started());
        QVERIFY(watchTap(rig, 4401));
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QTRY_VERIFY(watchHost(rig) && watchShown(rig));
        QVERIFY(backInTheLobby(rig));
        QVERIFY(watchTap(rig, 4402));
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QCOMPARE(rig.navigator->snackBar()->currentText(),
                 QStringLiteral("マルチ観戦（複数選択の観戦）は正会員の機能です。"));
        QCOMPARE(rig.navigator->currentPage(), static_cast<KvPage*>(rig.screen.data()));
        QCOMPARE(rig.screen->state()._observed.size(), 1);
        QCOMPARE(watchSent(rig, QStringLiteral("observe")), 1);
        QCOMPARE(watchLastGame(rig, QStringLiteral("observe")), 4401);
    }

    // A watched game that the game server does not know is dropped without a notice; the
    // lobby server is told, and the host closes with its last board.
    void aGameGoneFromTheServer()
    {
        LobbyRig& rig = lobbyWith({{4501, QStringLiteral("gone")}});
        QVERIFY(rig.started());
        QVERIFY(watchTap(rig, 4501));
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QVERIFY(rig.receives(QStringLiteral("unobserve"), 1));
        QCOMPARE(watchLastGame(rig, QStringLiteral("unobserve")), 4501);
        QVERIFY(rig.screen->state()._observed.isEmpty());
        QVERIFY(waitedBack(rig));
        QVERIFY(!rig.screen->banners()->watchingBanner()->isVisible());
    }

    // Closing the lobby ends the watched games without a word to the lobby server.
    void closingTheLobbyEndsTheWatching()
    {
        LobbyRig& rig = lobbyWith({{4601, QStringLiteral("running")}});
        QVERIFY(rig.started());
        QVERIFY(watchTap(rig, 4601));
        QVERIFY(press(rig, QStringLiteral("観戦")));
        QTRY_VERIFY(watchHost(rig) && watchShown(rig));
        QVERIFY(backInTheLobby(rig));
        QPointer<GameSession> session = rig.screen->state()._observed.first();
        rig.navigator->replace(new WatchBlankPage);
        QTRY_VERIFY(!session);
        QTest::qWait(100);
        QCOMPARE(watchSent(rig, QStringLiteral("unobserve")), 0);
    }
};

KORVANE_TEST(TestLobbyObserve)
#include "test_lobby_observe.moc"
