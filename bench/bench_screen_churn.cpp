// What a long session leaves behind: a member in the official room of the local service
// (on a thread of this process) plays a game of a few moves and a chat line on a board
// that opens and closes, watches a game whose moves arrive on a board that opens and
// closes, and moves to another room and back, 30 times. After every tenth round it
// prints the process's resident memory (the service's share included) with its share of
// anonymous pages and of mapped files (libraries, fonts), the bytes the allocator holds
// in use and the widgets alive (with every closed screen gone, that count stays put).
// From the tenth round on, resident memory should stay within 5 MB.

#include "bench_lobby_open.h"
#include "bench_rss.h"
#include "localservice/scripted_seat.h"
#include "net/game/game_room.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "ui/frame/kv_theme.h"
#include "ui/game/multi_board_screen.h"
#include "ui/game/realtime_game_screen.h"
#include "ui/lobby/lobby_observe.h"
#include "ui/lobby/lobby_room_moves.h"
#include "util/json/json.h"

#include <QApplication>
#include <QPushButton>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kChurnRounds = 30;
constexpr int kChurnCapMs = 15000;
constexpr int kChurnMoves = 8;  // of each player
constexpr qint64 kChurnThinkMs = 20;

// The board shown on the current page once its game has a state.
RealtimeGameScreen* churnBoard(KvNavigator& navigator)
{
    QWidget* page = navigator.currentPage();
    if (!qobject_cast<MultiBoardHost*>(page))
        return nullptr;
    for (RealtimeGameScreen* board : page->findChildren<RealtimeGameScreen*>())
        if (board->isVisible() && board->room()._state)
            return board;
    return nullptr;
}

// Presses the board's button of that label once it is enabled.
bool churnPress(KvNavigator& navigator, const QString& label)
{
    QPushButton* pressed = nullptr;
    benchWait(
        [&] {
            RealtimeGameScreen* board = churnBoard(navigator);
            if (!board)
                return false;
            for (QPushButton* button : board->findChildren<QPushButton*>())
                if (button->text() == label && button->isVisible() && button->isEnabled())
                    pressed = button;
            return pressed != nullptr;
        },
        kChurnCapMs);
    if (!pressed)
        return false;
    pressed->click();
    return true;
}

// A 9-line game on the service: the member's against a scripted seat, or between two
// scripted seats; made and ended on the service's thread.
struct ChurnGame {
    QString id;
    std::vector<std::unique_ptr<ScriptedSeat>> seats;
};

}  // namespace

int main(int argc, char** argv)
{
    benchQuietProcess();
    QApplication app(argc, argv);
    kv_theme::apply();

    BenchServiceThread service;
    KvNavigator navigator;
    RoomLobbyScreen* lobby = benchDemoLobby(service, navigator, "bench_screen_churn", kChurnCapMs);
    if (!lobby)
        return 1;
    const QString uid = lobby->myUid();
    const ApiUser me = lobby->args().user;
    const auto newGame = [&](bool mine) {
        auto game = std::make_shared<ChurnGame>();
        service.run([&] {
            LocalService& s = service.service();
            MemberBook::Member black;
            if (mine) {
                black.id = me.id;
                black.name = me.name;
            } else {
                black = s.members().enter(QStringLiteral("花子"));
            }
            const MemberBook::Member white = s.members().enter(QStringLiteral("次郎"));
            GameSetup setup;
            setup.size = 9;
            setup.blackId = black.id;
            setup.blackName = black.name;
            setup.whiteId = white.id;
            setup.whiteName = white.name;
            game->id = s.games().createGame(setup);
            for (int colour = mine ? 2 : 1; colour <= 2; ++colour)
                game->seats.push_back(std::make_unique<ScriptedSeat>(s.games(), game->id, colour));
            // The service's players answer every turn at once.
            for (const auto& seat : game->seats)
                seat->setAutoStep(ScriptedSeat::Step::any(kChurnThinkMs));
        });
        return game;
    };
    const auto endGame = [&](const std::shared_ptr<ChurnGame>& game) {
        service.run([&] {
            game->seats.back()->resign();
            game->seats.clear();
        });
    };
    const auto backInLobby = [&] {
        return benchWait([&] { return navigator.currentPage() == lobby && lobby->state()._slots.isEmpty(); },
                         kChurnCapMs);
    };

    const auto playOne = [&] {
        const std::shared_ptr<ChurnGame> game = newGame(true);
        service.run([&] {
            service.service().lobby().sendTo(uid, Json{{"type", "matched"},
                                                       {"game", kvjson::fromQString(game->id)},
                                                       {"your_color", 1},
                                                       {"opponent", "u2"},
                                                       {"opponent_name", "次郎"},
                                                       {"room", 0}});
        });
        RealtimeGameScreen* board = nullptr;
        if (!benchWait([&] { return (board = churnBoard(navigator)) != nullptr; }, kChurnCapMs))
            return false;
        // A few moves of the member's, each answered, and a chat line.
        GameSession& session = *board->args().session;
        board->room().client().sendChat(QStringLiteral("よろしくお願いします"));
        for (int n = 0; n < kChurnMoves; ++n) {
            if (!benchWait([&] { return session.state() && session.state()->moveNo == 2 * n; }, kChurnCapMs))
                return false;
            board->room().client().sendMove(8 - n, 8, 1);
        }
        if (!benchWait([&] { return session.state() && session.state()->moveNo == 2 * kChurnMoves; }, kChurnCapMs))
            return false;
        service.run([&] { game->seats.back()->resign(); });
        const bool left = churnPress(navigator, QStringLiteral("退席")) && backInLobby();
        endGame(game);
        return left;
    };
    const auto watchOne = [&] {
        const std::shared_ptr<ChurnGame> game = newGame(false);
        lobby->observe().observeMulti({game->id.toLongLong()});
        RealtimeGameScreen* board = nullptr;
        if (!benchWait([&] { return (board = churnBoard(navigator)) != nullptr; }, kChurnCapMs))
            return false;
        // The players' moves arrive while the member watches.
        GameSession& session = *board->args().session;
        if (!benchWait([&] { return session.state() && session.state()->moveNo >= 2 * kChurnMoves; }, kChurnCapMs))
            return false;
        const bool left = churnPress(navigator, QStringLiteral("退席")) && backInLobby()
            && benchWait([&] { return lobby->state()._observed.isEmpty(); }, kChurnCapMs);
        endGame(game);
        return left;
    };
    const auto moveAndBack = [&] {
        for (const QString& room : {QStringLiteral("交遊対局室"), QStringLiteral("公式対局室")}) {
            lobby->roomMoves()->_switchNetRoom(room);
            if (!benchWait([&] { return lobby->state()._room == room && !lobby->state()._players.isEmpty(); },
                           kChurnCapMs))
                return false;
            benchWait([] { return false; }, 100);
        }
        return true;
    };

    std::printf("screen churn: the lobby open, resident %.1f MB\n", benchMegabytes("VmRSS"));
    double afterTen = 0;
    double last = 0;
    for (int round = 1; round <= kChurnRounds; ++round) {
        if (!playOne() || !watchOne() || !moveAndBack()) {
            std::fprintf(stderr, "bench_screen_churn: round %d did not finish\n", round);
            return 1;
        }
        if (round % 10 == 0) {
            benchWait([] { return false; }, 500);  // deferred deletions
            const double resident = benchMegabytes("VmRSS");
            const double inUse = double(mallinfo2().uordblks) / 1024.0 / 1024.0;
            last = resident;
            if (round == 10)
                afterTen = resident;
            std::printf("after %d rounds (%d boards played, %d watched, %d room moves): resident %.1f MB "
                        "(%.1f MB of the heap and stacks, %.1f MB of mapped files); %.1f MB allocated; %lld widgets\n",
                        round, round, round, 2 * round, resident, benchMegabytes("RssAnon"),
                        benchMegabytes("RssFile"), inUse,
                        static_cast<long long>(QApplication::allWidgets().size()));
        }
    }
    std::printf("growth from the 10th to the 30th round: %.1f MB (goal: within 5 MB)\n", last - afterTen);
    return 0;
}
