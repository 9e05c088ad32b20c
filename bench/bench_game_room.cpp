// The game room of a 19 × 19 game against the local service, in a 1300 × 816 window whose
// board stands 760 px high: moves are played into the game up to 120, 300 and 3,000 moves,
// and for each of the last 40 moves before each mark the time runs from the update's
// frame reaching the room's link to the end of the window's first paint pass that shows
// it (reading, session, room, every widget that changed, the paint). Then ten seconds of
// the clock tick (the manual clock, in 100 ms steps) while black thinks: the time from
// each tick to the end of its paint pass, and how often the board and the clock cells
// were painted. Medians of elapsed time and of the processor time of the program's
// thread. With file names as arguments it also saves pictures of the room: wide, narrow
// and as a spread-view cell. Under perf (bench_perf_window.h) only the room's work on the
// measured updates is recorded.

#include "bench_perf_window.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "localservice/local_service.h"
#include "net/game/game_room.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "ui/frame/kv_theme.h"
#include "ui/game/game_info_panel.h"
#include "ui/game/game_room_board.h"
#include "ui/game/realtime_game_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QWebSocket>

#include <cstdio>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int kRoomBenchCapMs = 10'000;
constexpr int kRoomSampled = 40;

// Notes the end of every paint pass of one window.
class PassApp : public QApplication {
public:
    using QApplication::QApplication;
    QWidget* window = nullptr;
    int passes = 0;
    qint64 lastPassNs = 0;
    qint64 lastPassCpuNs = 0;
    QElapsedTimer clock;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool pass = event->type() == QEvent::UpdateRequest && receiver == window;
        const bool result = QApplication::notify(receiver, event);
        if (pass) {
            ++passes;
            lastPassNs = clock.nsecsElapsed();
            lastPassCpuNs = benchThreadNs();
        }
        return result;
    }
};

void roomSettle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Three kos, each one capture from being taken, 22 moves in all (black plays one stone
// more, far away): afterwards black and white take them in turn, one after another, which
// simple ko allows for as long as the game goes on.
const int kKoSetup[2][11][2] = {
    {{2, 1}, {1, 2}, {2, 3}, {9, 1}, {10, 2}, {9, 3}, {8, 2}, {14, 1}, {13, 2}, {14, 3}, {9, 15}},
    {{3, 1}, {4, 2}, {3, 3}, {2, 2}, {8, 1}, {7, 2}, {8, 3}, {15, 1}, {16, 2}, {15, 3}, {14, 2}},
};
const int kKoCycle[6][2] = {{3, 2}, {9, 2}, {15, 2}, {2, 2}, {8, 2}, {14, 2}};
constexpr int kKoSetupMoves = 22;
constexpr int kRandomUntil = 110;  // then random moves below the kos, as a game fills the board

// Move `played` + 1 of the game: the kos, random moves, then the kos taken in turn.
std::optional<QString> playNext(LocalService& service, const QString& game, int played, int colour,
                                std::mt19937& random)
{
    const auto move = [&](int x, int y) {
        return service.games().actFor(game, colour, Json{{"type", "move"}, {"x", x}, {"y", y}, {"elapsed", 0}});
    };
    if (played < kKoSetupMoves)
        return move(kKoSetup[colour - 1][played / 2][0], kKoSetup[colour - 1][played / 2][1]);
    if (played < kRandomUntil) {
        std::optional<QString> refused;
        for (int tries = 0; tries < 400 && (tries == 0 || refused); ++tries)
            refused = move(int(random() % 19), 6 + int(random() % 13));
        return refused;
    }
    // Black takes first: the random moves came in pairs.
    const int step = (played - kRandomUntil) % 6;
    return move(kKoCycle[step][0], kKoCycle[step][1]);
}

struct RoomTimes {
    std::vector<double> ms;
    std::vector<double> cpuMs;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_TEST_RUNNER", "1");  // no store, no sound output
    PassApp app(argc, argv);
    app.clock.start();
    kv_theme::apply();
    ManualClock clock;

    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0, 0, 0)) {
        std::fprintf(stderr, "bench_game_room: the local service cannot listen\n");
        return 1;
    }
    const MemberBook::Member black = service.members().enter(QStringLiteral("黒石太郎"));
    const MemberBook::Member white = service.members().enter(QStringLiteral("白石花子"));
    GameSetup setup;
    setup.blackId = black.id;
    setup.blackName = black.name;
    setup.whiteId = white.id;
    setup.whiteName = white.name;
    const QString game = service.games().createGame(setup);
    GameSession session(game, false, 1, black.name, service.members().issue(black, MemberBook::TokenKind::ws),
                        service.gameUrl());
    if (!benchWait([&] { return session.state().has_value(); }, kRoomBenchCapMs)) {
        std::fprintf(stderr, "bench_game_room: no state\n");
        return 1;
    }

    RealtimeGameArgs args;
    args.gameId = game;
    args.color = 1;
    args.roomName = QStringLiteral("公式対局室");
    args.session = &session;
    args.myName = black.name;
    args.onLeave = [] {};
    RealtimeGameScreen screen(args);
    // The body is 1300 × 760 under the 56 px bar: the board square is 760 px.
    screen.resize(1300, 816);
    screen.show();
    app.window = screen.window();
    roomSettle();
    GameRoomBoard& board = *screen.boardArea();

    // The arrival of each frame on the room's link, before the link reads it.
    qint64 arrivedNs = -1;
    qint64 arrivedCpuNs = 0;
    QObject listener;
    for (QWebSocket* socket : session.client().findChildren<QWebSocket*>())
        QObject::connect(socket, &QWebSocket::textFrameReceived, &listener, [&](const QString&, bool) {
            if (arrivedNs < 0) {
                arrivedNs = app.clock.nsecsElapsed();
                arrivedCpuNs = benchThreadNs();
            }
        });

    // Moves on random free points, each side in turn, as the rules allow them.
    std::printf("game room at 760 px, update frame to the end of its paint pass; medians in ms (goal: under 3 ms)\n");
    std::printf("%8s | %10s %10s | %s\n", "moves", "update", "cpu", "board paints");
    BenchPerfWindow perf;
    std::mt19937 random(20261028);
    int played = 0;
    std::vector<double> cpuAt;
    for (const int mark : {120, 300, 3000}) {
        RoomTimes times;
        const int boardPaints = board.paints();
        const int movesBefore = played;
        while (played < mark) {
            const int colour = played % 2 + 1;
            const int before = session.state()->moveNo;
            const bool sampled = played >= mark - kRoomSampled;
            arrivedNs = -1;
            const std::optional<QString> refused = playNext(service, game, played, colour, random);
            if (refused) {
                std::fprintf(stderr, "bench_game_room: move %d refused: %s\n", played + 1, qPrintable(*refused));
                return 1;
            }
            const int passesBefore = app.passes;
            // The server (in this thread) has sent the update: from here it is the room's work.
            if (sampled)
                perf.open();
            if (!benchWait([&] { return session.state()->moveNo == before + 1 && app.passes > passesBefore; },
                           kRoomBenchCapMs)) {
                std::fprintf(stderr, "bench_game_room: move %d never showed\n", played + 1);
                return 1;
            }
            perf.close();
            if (sampled && arrivedNs >= 0) {
                times.ms.push_back(double(app.lastPassNs - arrivedNs) / 1e6);
                times.cpuMs.push_back(double(app.lastPassCpuNs - arrivedCpuNs) / 1e6);
            }
            roomSettle();
            ++played;
        }
        cpuAt.push_back(benchMedian(times.cpuMs));
        std::printf("%8d | %10.3f %10.3f | %.2f a move\n", mark, benchMedian(times.ms), benchMedian(times.cpuMs),
                    double(board.paints() - boardPaints) / double(mark - movesBefore));
        std::fflush(stdout);
    }
    std::printf("growth order (processor time): 120→300 moves %.2f, 300→3,000 moves %.2f\n",
                benchOrder(cpuAt[0], 120, cpuAt[1], 300), benchOrder(cpuAt[1], 300, cpuAt[2], 3000));

    // Ten seconds of ticks while black thinks.
    const QString mainLabel = GameInfoPanel::rowLabels(false).at(1);
    const int boardPaints = board.paints();
    const QString mainBefore = screen.infoPanel()->valueText(mainLabel, 1);
    const QString progressBefore = screen.progressText();
    int clockChanges = 0;
    QObject::connect(&screen.room(), &GameRoom::changed, &screen, [&](int parts) {
        clockChanges += parts == GameRoom::clockPart ? 1 : 0;
    });
    RoomTimes ticks;
    for (int step = 0; step < 100; ++step) {
        const int passesBefore = app.passes;
        const qint64 startNs = app.clock.nsecsElapsed();
        const qint64 startCpu = benchThreadNs();
        clock.advance(GameRoom::kTickMs);
        roomSettle();
        if (app.passes > passesBefore) {
            ticks.ms.push_back(double(app.lastPassNs - startNs) / 1e6);
            ticks.cpuMs.push_back(double(app.lastPassCpuNs - startCpu) / 1e6);
        }
    }
    std::printf("10 s of 100 ms ticks: %d clock redraws, %d board paints, %zu paint passes; tick to the end of its "
                "pass: median %.3f ms, cpu %.3f ms (goal: under 3 ms)\n",
                clockChanges, board.paints() - boardPaints, ticks.ms.size(), benchMedian(ticks.ms),
                benchMedian(ticks.cpuMs));
    std::printf("black's main time %s -> %s, progress %s -> %s\n", qPrintable(mainBefore),
                qPrintable(screen.infoPanel()->valueText(mainLabel, 1)), qPrintable(progressBefore),
                qPrintable(screen.progressText()));

    const bool quietBoard = board.paints() == boardPaints;
    if (argc > 1 && !screen.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    // A second picture of the narrow window's layout, and a third of a spread-view cell.
    if (argc > 2) {
        screen.resize(720, 1100);
        roomSettle();
        if (!screen.grab().save(QString::fromLocal8Bit(argv[2])))
            return 1;
    }
    if (argc > 3) {
        RealtimeGameArgs cell = args;
        cell.compact = true;
        RealtimeGameScreen compact(cell);
        compact.resize(640, 420);
        compact.show();
        roomSettle();
        if (!compact.grab().save(QString::fromLocal8Bit(argv[3])))
            return 1;
    }
    return quietBoard ? 0 : 2;
}
