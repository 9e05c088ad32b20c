#include "localservice/scripted_seat.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "support/session_rig.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/game_room_board.h"
#include "ui/game/multi_board_screen.h"
#include "ui/study/review_screen.h"
#include "ui/game/realtime_game_screen.h"
#include "util/async/kv_revision.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Runs the queued work of a few turns of the event loop.
void hostsSettle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

// Game boards of the local service that a host holds: the rig's black member plays every
// game against a scripted white seat (or watches two scripted seats), on a manual clock.
class HostsRig {
public:
    GameLinkRig link;
    std::vector<std::unique_ptr<ScriptedSeat>> seats;
    std::vector<std::unique_ptr<GameSession>> sessions;
    QList<std::shared_ptr<GameSlot>> boards;
    QList<GameSession*> watched;
    KvRevision rev;
    QList<std::shared_ptr<GameSlot>> released;
    QStringList currents;
    std::unique_ptr<KvNavigator> navigator;
    bool exposed = false;

    ~HostsRig()
    {
        navigator.reset();
        hostsSettle();
    }

    // A game the member plays as black (scripted white); the board is added to the list.
    QString play(std::optional<int> room = std::nullopt, bool announce = true)
    {
        GameSetup setup;
        setup.size = 9;
        setup.room = room;
        const QString game = link.newGame(setup);
        seats.push_back(std::make_unique<ScriptedSeat>(link.games(), game, 2));
        sessions.push_back(joinedSession(link, game, 1));
        if (!sessions.back())
            return {};
        auto slot = std::make_shared<GameSlot>();
        slot->session = sessions.back().get();
        slot->opponentName = link.white.name;
        boards.append(slot);
        if (announce)
            rev.bump();
        return game;
    }

    // A game between two scripted seats that the member watches; with `joined` false the
    // session is listed before its first state has come.
    QString watch(bool joined = true)
    {
        GameSetup setup;
        setup.size = 9;
        const QString game = link.newGame(setup);
        seats.push_back(std::make_unique<ScriptedSeat>(link.games(), game, 1));
        seats.push_back(std::make_unique<ScriptedSeat>(link.games(), game, 2));
        if (joined)
            sessions.push_back(joinedSession(link, game, 0));
        else
            sessions.push_back(std::make_unique<GameSession>(game, false, 0, link.watcher.name, link.watcherToken,
                                                             link.url()));
        if (!sessions.back())
            return {};
        watched.append(sessions.back().get());
        rev.bump();
        return game;
    }

    ScriptedSeat* seat(const QString& game, int colour)
    {
        for (const auto& s : seats)
            if (s->gameId() == game && s->colour() == colour)
                return s.get();
        return nullptr;
    }

    MultiGameScreen* openPlaying(const QString& memberType = QStringLiteral("regular"), QSize size = QSize(1000, 760),
                                 bool multiRoom = true)
    {
        MultiGameArgs args;
        args.gameUrl = link.url();
        args.gameSlots = &boards;
        args.rev = &rev;
        args.room = QStringLiteral("交遊対局室");
        args.memberType = memberType;
        args.myName = link.black.name;
        args.multiRoom = multiRoom;
        args.onRelease = [this](const std::shared_ptr<GameSlot>& slot) { released.append(slot); };
        auto* host = new MultiGameScreen(std::move(args));
        show(host, size);
        return host;
    }

    MultiObserveScreen* openWatching(std::optional<QString> first = std::nullopt,
                                     std::optional<QString> review = std::nullopt, QSize size = QSize(1000, 760))
    {
        MultiObserveArgs args;
        args.gameUrl = link.url();
        args.sessions = &watched;
        args.rev = &rev;
        args.firstGameId = first;
        args.reviewGameId = review;
        args.onClose = [this](GameSession* session) {
            watched.removeAll(session);
            rev.bump();
        };
        args.onCurrent = [this](const QString& game) { currents << game; };
        args.room = QStringLiteral("交遊対局室");
        args.memberType = QStringLiteral("regular");
        args.myName = link.watcher.name;
        auto* host = new MultiObserveScreen(std::move(args));
        show(host, size);
        return host;
    }

    void show(KvPage* host, QSize size)
    {
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(size);
        navigator->push(new KvPage);
        navigator->push(host);
        navigator->show();
        exposed = QTest::qWaitForWindowExposed(navigator.get());
        hostsSettle();
    }

    // The board screen shown (the first one in the spread view).
    static RealtimeGameScreen* board(MultiBoardHost* host, int cell = 0)
    {
        const QList<QWidget*> shown = host->shownBoards();
        return cell < shown.size() ? qobject_cast<RealtimeGameScreen*>(shown[cell]) : nullptr;
    }

    // Waits until the game of the member's board `index` holds `moves` moves.
    bool at(int index, int moves)
    {
        return waitUntil([&] {
            const std::optional<GameState>& state = boards[index]->session->state();
            return state && state->moveNo == moves;
        });
    }
    bool watchedAt(int index, int moves)
    {
        return waitUntil([&] {
            const std::optional<GameState>& state = watched[index]->state();
            return state && state->moveNo == moves;
        });
    }
};

void hostsMouse(GameRoomBoard& board, QEvent::Type type)
{
    const QPointF at = board.centreOf(Pt{4, 4});
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, board.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&board, &event);
}

}  // namespace

class TestMultiBoardScreen : public QObject {
    Q_OBJECT
private slots:
    void oneBoardHasNoControl()
    {
        HostsRig rig;
        QVERIFY(!rig.play().isEmpty());
        MultiGameScreen* host = rig.openPlaying();
        QCOMPARE(host->shownBoards().size(), 1);
        QVERIFY(!HostsRig::board(host)->args().boardControl);
        QVERIFY(!HostsRig::board(host)->args().compact);
        // The flag may be on; one board is still shown alone.
        host->toggleSpread();
        QVERIFY(host->spread());
        QVERIFY(!host->spreadShown());
        QCOMPARE(host->shownBoards().size(), 1);
        QCOMPARE(HostsRig::board(host)->args().color, 1);
        QCOMPARE(HostsRig::board(host)->args().opponentName, std::optional<QString>(rig.link.white.name));
        QCOMPARE(HostsRig::board(host)->objectName(), QStringLiteral("mplay-") + rig.boards[0]->session->gameId());
    }

    // Three boards side by side: two rows of two cells, the fourth empty; a narrow
    // window shows one board and the grid comes back when it widens.
    void threeBoardsSpread()
    {
        HostsRig rig;
        for (int i = 0; i < 3; ++i)
            QVERIFY(!rig.play().isEmpty());
        MultiGameScreen* host = rig.openPlaying(QStringLiteral("regular"), QSize(1200, 900));
        QCOMPARE(host->shownBoards().size(), 1);
        QCOMPARE(HostsRig::board(host)->args().boardControl->label, QStringLiteral("1/3"));
        host->toggleSpread();
        hostsSettle();
        const QList<QWidget*> cells = host->shownBoards();
        QCOMPARE(cells.size(), 3);
        for (QWidget* cell : cells) {
            auto* screen = qobject_cast<RealtimeGameScreen*>(cell);
            QVERIFY(screen->args().compact);
            QVERIFY(screen->args().boardControl->spread);
            QVERIFY(!screen->args().boardControl->onPrev);
            QVERIFY(!screen->args().boardControl->onNext);
        }
        QCOMPARE(cells[0]->y(), cells[1]->y());
        QVERIFY(cells[1]->x() > cells[0]->x());
        QCOMPARE(cells[2]->x(), cells[0]->x());
        QVERIFY(cells[2]->y() > cells[0]->y());
        QCOMPARE(cells[2]->width(), cells[0]->width());
        QCOMPARE(cells[2]->height(), cells[0]->height());
        // Rows too low for a cell's side column scroll instead.
        QVERIFY(cells[0]->height() >= 536);

        rig.navigator->resize(899, 900);
        hostsSettle();
        QVERIFY(host->spread());
        QCOMPARE(host->shownBoards().size(), 1);
        QVERIFY(!HostsRig::board(host)->args().compact);
        rig.navigator->resize(1200, 900);
        hostsSettle();
        QCOMPARE(host->shownBoards().size(), 3);
    }

    void spreadRefused_data()
    {
        QTest::addColumn<QString>("memberType");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("toggle");
        QTest::newRow("free member") << QStringLiteral("free") << 1200 << QStringLiteral("分散表示は正会員の機能です。") << false;
        QTest::newRow("narrow window") << QStringLiteral("regular") << 800
                                       << QStringLiteral("分散表示は横幅900ピクセル以上の画面で利用できます。") << true;
    }
    void spreadRefused()
    {
        QFETCH(QString, memberType);
        QFETCH(int, width);
        QFETCH(QString, reason);
        QFETCH(bool, toggle);
        HostsRig rig;
        QVERIFY(!rig.play().isEmpty());
        QVERIFY(!rig.play().isEmpty());
        MultiGameScreen* host = rig.openPlaying(memberType, QSize(width, 760));
        QCOMPARE(bool(HostsRig::board(host)->args().boardControl->onToggleSpread), toggle);
        host->toggleSpread();
        QVERIFY(!host->spread());
        QCOMPARE(rig.navigator->snackBar()->currentText(), reason);
    }

    void stepping()
    {
        HostsRig rig;
        for (int i = 0; i < 3; ++i)
            QVERIFY(!rig.play().isEmpty());
        MultiGameScreen* host = rig.openPlaying();
        QCOMPARE(host->index(), 0);
        HostsRig::board(host)->args().boardControl->onPrev();
        hostsSettle();
        QCOMPARE(host->index(), 2);
        QCOMPARE(HostsRig::board(host)->args().boardControl->label, QStringLiteral("3/3"));
        HostsRig::board(host)->args().boardControl->onNext();
        hostsSettle();
        QCOMPARE(host->index(), 0);
        QCOMPARE(host->shownKeys(), QStringList{QStringLiteral("mplay-") + rig.boards[0]->session->gameId()});
    }

    // A new board is shown; removing the shown last board shows the new last; the host
    // closes with the last board.
    void theListChanges()
    {
        HostsRig rig;
        QVERIFY(!rig.play().isEmpty());
        QVERIFY(!rig.play().isEmpty());
        MultiGameScreen* host = rig.openPlaying();
        QCOMPARE(host->lastCount(), 2);
        const QString third = rig.play();
        QCOMPARE(host->index(), 2);
        QCOMPARE(host->shownKeys(), QStringList{QStringLiteral("mplay-") + third});
        rig.boards.removeLast();
        rig.rev.bump();
        QCOMPARE(host->index(), 1);
        QCOMPARE(host->lastCount(), 2);
        rig.boards.clear();
        rig.rev.bump();
        hostsSettle();
        QCOMPARE(rig.navigator->pages().size(), 1);
    }

    // The board's leave gives the slot back through the host; the lobby button stands
    // only where several games may be played.
    void leaveAndLobby()
    {
        HostsRig rig;
        QVERIFY(!rig.play(1).isEmpty());
        MultiGameScreen* host = rig.openPlaying();
        QVERIFY(!HostsRig::board(host)->args().onLobby);
        HostsRig::board(host)->args().onLeave();
        QCOMPARE(rig.released.size(), 1);
        QCOMPARE(rig.released[0], rig.boards[0]);

        HostsRig other;
        QVERIFY(!other.play(2).isEmpty());
        MultiGameScreen* multi = other.openPlaying(QStringLiteral("regular"), QSize(1000, 760), false);
        QVERIFY(HostsRig::board(multi)->args().onLobby);
        HostsRig::board(multi)->args().onLobby();
        hostsSettle();
        QCOMPARE(other.navigator->pages().size(), 1);
    }

    // The playing host turns to the board that waits for the member's move, but not
    // while the pointer is pressed on a board: that switch comes on the release.
    void autoSwitchWaitsForThePointer()
    {
        HostsRig rig;
        const QString first = rig.play();
        const QString second = rig.play();
        MultiGameScreen* host = rig.openPlaying();
        QCOMPARE(host->index(), 0);

        // Black moves on the first board: the second waits for a move.
        rig.seat(first, 2)->queue(ScriptedSeat::Step::play(6, 6, 5000));
        rig.boards[0]->session->client().sendMove(2, 2, 1);
        QVERIFY(rig.at(0, 1));
        hostsSettle();
        QCOMPARE(host->index(), 1);
        QCOMPARE(host->shownKeys(), QStringList{QStringLiteral("mplay-") + second});

        // And on the second: no board waits.
        rig.seat(second, 2)->queue(ScriptedSeat::Step::play(6, 6, 10000));
        rig.boards[1]->session->client().sendMove(3, 3, 1);
        QVERIFY(rig.at(1, 1));
        hostsSettle();
        QCOMPARE(host->index(), 1);

        // The member presses on the board shown; white answers on the first board.
        GameRoomBoard* pressed = HostsRig::board(host)->boardArea();
        hostsMouse(*pressed, QEvent::MouseButtonPress);
        QVERIFY(host->pointerHeld());
        rig.link.clock->advance(5000);
        QVERIFY(rig.at(0, 2));
        hostsSettle();
        QCOMPARE(host->index(), 1);
        QCOMPARE(host->shownKeys(), QStringList{QStringLiteral("mplay-") + second});
        QCOMPARE(HostsRig::board(host)->boardArea(), pressed);

        hostsMouse(*pressed, QEvent::MouseButtonRelease);
        hostsSettle();
        QVERIFY(!host->pointerHeld());
        QCOMPARE(host->index(), 0);
        QCOMPARE(host->shownKeys(), QStringList{QStringLiteral("mplay-") + first});

        // The shown board waits for the member: white's answer on the second board moves
        // nothing.
        rig.link.clock->advance(5000);
        QVERIFY(rig.at(1, 2));
        hostsSettle();
        QCOMPARE(host->index(), 0);
    }

    // Of two other boards that wait, the one with less time left.
    void autoSwitchTakesTheLeastTime()
    {
        HostsRig rig;
        const QString first = rig.play();
        rig.play();
        const QString third = rig.play();
        MultiGameScreen* host = rig.openPlaying();
        QCOMPARE(host->index(), 0);
        // Black spends 30 s on the third board, and white answers at once.
        rig.boards[2]->session->client().sendMove(2, 2, 30);
        QVERIFY(rig.at(2, 1));
        QCOMPARE(rig.seat(third, 2)->play(6, 6), std::nullopt);
        QVERIFY(rig.at(2, 2));
        hostsSettle();
        QCOMPARE(host->index(), 0);

        rig.seat(first, 2)->queue(ScriptedSeat::Step::play(6, 6, 60000));
        rig.boards[0]->session->client().sendMove(2, 2, 1);
        QVERIFY(rig.at(0, 1));
        hostsSettle();
        QCOMPARE(host->index(), 2);
    }

    // The watching host turns to a board where something happened.
    void watchingFollowsTheMoves()
    {
        HostsRig rig;
        const QString first = rig.watch();
        const QString second = rig.watch();
        MultiObserveScreen* host = rig.openWatching();
        QCOMPARE(host->index(), 0);
        QCOMPARE(rig.currents.last(), first);
        QCOMPARE(HostsRig::board(host)->args().color, 0);
        QCOMPARE(HostsRig::board(host)->objectName(), QStringLiteral("multi-") + first);

        QCOMPARE(rig.seat(second, 1)->play(4, 4), std::nullopt);
        QVERIFY(rig.watchedAt(1, 1));
        hostsSettle();
        QCOMPARE(host->index(), 1);
        QCOMPARE(rig.currents.last(), second);

        // A game seen for the first time does not turn the host; its next move does.
        const QString third = rig.watch(false);
        QVERIFY(rig.watchedAt(2, 0));
        hostsSettle();
        QCOMPARE(host->index(), 1);
        QCOMPARE(rig.seat(third, 1)->play(2, 2), std::nullopt);
        QVERIFY(rig.watchedAt(2, 1));
        hostsSettle();
        QCOMPARE(host->index(), 2);

        // Leaving a board stops watching it.
        HostsRig::board(host)->args().onLeave();
        hostsSettle();
        QCOMPARE(rig.watched.size(), 2);
        QCOMPARE(host->index(), 1);
        rig.watched.clear();
        rig.rev.bump();
        hostsSettle();
        QCOMPARE(rig.navigator->pages().size(), 1);
    }

    // Opened for a study, the host opens the study on its board at once, above the host;
    // the study target is then spent, so the host turns to boards that move again.
    void aStudyOpensOnItsBoard()
    {
        HostsRig rig;
        const QString first = rig.watch();
        const QString second = rig.watch();
        MultiObserveScreen* host = rig.openWatching(first, first);
        QVERIFY(HostsRig::board(host)->args().autoOpenReview);
        QTRY_VERIFY(qobject_cast<ReviewScreen*>(rig.navigator->currentPage()));
        QCOMPARE(host->reviewGid(), std::nullopt);
        QCOMPARE(host->index(), 0);
        QCOMPARE(rig.seat(second, 1)->play(4, 4), std::nullopt);
        QVERIFY(rig.watchedAt(1, 1));
        hostsSettle();
        QCOMPARE(host->index(), 1);
    }

    void anEmptyWatchListClosesTheHost()
    {
        HostsRig rig;
        rig.openWatching();
        hostsSettle();
        QCOMPARE(rig.navigator->pages().size(), 1);
    }
};

KORVANE_TEST(TestMultiBoardScreen)
#include "test_multi_board_screen.moc"
