// The steady cost of the game rooms: 8 sessions (4 played, 4 watched) of 4 games on the
// local service tick at 100 ms through 600 simulated seconds, while each game gets a move
// every 5 seconds. The ticks run on a manual clock; what is timed is the processor time of
// the ticks of all 8 sessions together, apart from the handling of the moves in between.

#include "localservice/local_service.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "net/sound/announce_service.h"
#include "util/async/manual_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Sets up four games on a service inside this process, each with a session for black, a session
// for a watcher and a bare client that plays white. Once all of them have joined, the main loop
// advances the manual clock tick by tick, and at every fiftieth tick plays one stone in each game
// and runs the event loop until both sessions of each game show it. Ticks and move rounds are
// summed separately from readings of the same processor clock, so neither figure contains the
// other.
constexpr int kGames = 4;
constexpr qint64 kTickMs = 100;
constexpr qint64 kRunMs = 600'000;
// Has to stay a multiple of kTickMs, because the main loop tests it with a remainder: 5,000 / 100
// gives a round every 50 ticks, and 600,000 / 5,000 gives 120 rounds.
constexpr qint64 kMoveEveryMs = 5'000;

// Counts the processor time of all threads of the process, so time spent blocked waiting for
// events adds nothing.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop until `done`, woken by each event rather than polling.
bool runUntil(const std::function<bool()>& done, int capMs = 10'000)
{
    QDeadlineTimer deadline(capMs);
    QTimer cap;
    // Needs no slot: its timeout is itself an event, which wakes the blocking processEvents call
    // below so that the deadline is looked at even when nothing else arrives.
    cap.start(capMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked once more, so that a condition met by the very last events counts even if the deadline
    // has passed.
    return done();
}

// The n-th stone of a side on its own rows, so that no stone is ever captured.
std::pair<int, int> pointOf(int colour, int n)
{
    static const int blackRows[] = {2, 6, 10, 14};
    static const int whiteRows[] = {4, 8, 12, 16};
    const int* rows = colour == 1 ? blackRows : whiteRows;
    // Fills a row of 19 before taking the next: black's n = 20 gives column 1 of row 6. The 60
    // stones a side of a full run end at n = 59, column 2 of the fourth row; points would repeat
    // from n = 76.
    return {n % 19, rows[(n / 19) % 4]};
}

struct BenchGame {
    QString id;
    std::unique_ptr<GameSession> played;   // black
    std::unique_ptr<GameSession> watched;
    std::unique_ptr<RealtimeClient> white;
    // Stones of both colours sent so far; its parity tells whose turn it is.
    int moves = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the service and the sessions, so it is destroyed after them.
    ManualClock clock;
    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0, 0)) {
        std::fprintf(stderr, "the local service could not listen\n");
        return 1;
    }
    MemberBook& members = service.members();
    const MemberBook::Member black = members.enter(QStringLiteral("黒石太郎"));
    const MemberBook::Member white = members.enter(QStringLiteral("白石花子"));
    const MemberBook::Member watcher = members.enter(QStringLiteral("観戦者"));
    const QString blackToken = members.issue(black, MemberBook::TokenKind::ws);
    const QString whiteToken = members.issue(white, MemberBook::TokenKind::ws);
    const QString watcherToken = members.issue(watcher, MemberBook::TokenKind::ws);

    std::vector<BenchGame> games(kGames);
    int announcements = 0;  // time sentences of the ticks, to show that they ran
    for (BenchGame& game : games) {
        GameSetup setup;
        setup.blackId = black.id;
        setup.blackName = black.name;
        setup.whiteId = white.id;
        setup.whiteName = white.name;
        setup.mainSec = 180;  // byo-yomi comes within the run
        game.id = service.games().createGame(setup);
        game.played = std::make_unique<GameSession>(game.id, false, 1, black.name, blackToken, service.gameUrl());
        game.watched = std::make_unique<GameSession>(game.id, false, 0, watcher.name, watcherToken, service.gameUrl());
        game.white = std::make_unique<RealtimeClient>(service.gameUrl());
        game.white->connect(game.id, 2, white.name, whiteToken);
        // Both sessions of a game add to one total, so a sentence spoken in each of them counts
        // twice.
        for (GameSession* session : {game.played.get(), game.watched.get()})
            session->announce().speech = [&announcements](const QString&) { ++announcements; };
    }
    const auto allAt = [&games](bool (*at)(const BenchGame&)) {
        return std::all_of(games.begin(), games.end(), at);
    };
    // White has no session, so its readiness is read from the client itself. Moves are sent only
    // after this wait.
    if (!runUntil([&] {
            return allAt([](const BenchGame& g) {
                return g.played->state() && g.watched->state() && !g.white->joining() && g.white->lastServerEpoch();
            });
        })) {
        std::fprintf(stderr, "the sessions did not join\n");
        return 1;
    }

    double tickCpu = 0;
    double moveCpu = 0;
    qint64 ticks = 0;
    QElapsedTimer wall;
    qint64 tickWallNs = 0;
    for (qint64 at = kTickMs; at <= kRunMs; at += kTickMs) {
        const double before = cpuSeconds();
        wall.start();
        // No event loop is run here between ticks; the loop's own event handling falls in the move
        // rounds.
        clock.advance(kTickMs);
        tickWallNs += wall.nsecsElapsed();
        tickCpu += cpuSeconds() - before;
        ++ticks;
        if (at % kMoveEveryMs != 0)
            continue;

        const double movesBefore = cpuSeconds();
        for (BenchGame& game : games) {
            const int colour = game.moves % 2 == 0 ? 1 : 2;
            // Moves 0 and 1 both use n = 0: black at (0, 2), then white at (0, 4).
            const auto [x, y] = pointOf(colour, game.moves / 2);
            // Whole seconds, taken from black's session for white's moves too, as white has none
            // of its own.
            const int elapsed = int(game.played->thinkElapsedMs() / 1000);
            if (colour == 1) {
                game.played->client().sendMove(x, y, elapsed);
                game.played->markMoveSent();
            } else {
                game.white->sendMove(x, y, elapsed);
            }
            // Counted on sending, so the wait below compares the sessions with the number they
            // should reach.
            ++game.moves;
        }
        if (!runUntil([&games] {
                return std::all_of(games.begin(), games.end(), [](const BenchGame& g) {
                    // Both the move list and the state's move number must catch up in both
                    // sessions, so no update of this round is left to be handled during the timed
                    // ticks.
                    return g.played->moves().size() == g.moves && g.watched->moves().size() == g.moves
                        && g.played->state()->moveNo == g.moves && g.watched->state()->moveNo == g.moves;
                });
            })) {
            std::fprintf(stderr, "a move did not arrive\n");
            return 1;
        }
        moveCpu += cpuSeconds() - movesBefore;
    }

    const ClockView view = games[0].played->displayClock(1);
    std::printf("8 sessions (4 played, 4 watched), %lld ticks of 100 ms, %d moves a game\n", qlonglong(ticks),
                games[0].moves);
    std::printf("time announcements of the ticks: %d\n", announcements);
    std::printf("black's clock at the end: main %d, periods %d, in byo-yomi %s\n", view.mainLeft, view.periodsLeft,
                view.inByoyomi ? "yes" : "no");
    std::printf("processor time of one tick of all 8 sessions: %.4f ms (goal under 0.2 ms)\n",
                tickCpu * 1000 / double(ticks));
    std::printf("wall time of one tick of all 8 sessions:      %.4f ms\n", double(tickWallNs) / 1e6 / double(ticks));
    // Divides by the 120 rounds, not by single moves: each round holds one move in each of the 4
    // games.
    std::printf("processor time of one round of 4 moves (link, server and 8 sessions): %.3f ms\n",
                moveCpu * 1000 / double(kRunMs / kMoveEveryMs));
    return 0;
}
