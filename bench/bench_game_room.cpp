// The game room against the local service: a 19 × 19 game of 160 moves is played into
// one room whose board stands 760 px high; after each move the board is repainted at
// once and timed. Then ten seconds of the clock tick (the manual clock, in 100 ms steps)
// show how often the board and the clock cells were painted. With file names as
// arguments it also saves pictures of the room: wide, narrow and as a spread-view cell.

#include "bench_wait.h"
#include "localservice/local_service.h"
#include "localservice/scripted_seat.h"
#include "net/game/game_room.h"
#include "net/game/game_session.h"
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

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRoomBenchCapMs = 5000;

void benchSettle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_TEST_RUNNER", "1");  // no store, no sound output
    QApplication app(argc, argv);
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
    ScriptedSeat seat(service.games(), game, 2);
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
    benchSettle();
    GameRoomBoard& board = *screen.boardArea();

    // Moves on random free points, each side in turn, as the rules allow them.
    std::mt19937 random(20261028);
    std::vector<double> ms;
    constexpr int moves = 160;
    const int paintsBeforeMoves = board.paints();
    for (int k = 0; k < moves; ++k) {
        const int colour = k % 2 + 1;
        const int before = session.state()->moveNo;
        for (int tries = 0; tries < 400; ++tries) {
            const int x = int(random() % 19), y = int(random() % 19);
            if (!service.games().actFor(game, colour, Json{{"type", "move"}, {"x", x}, {"y", y}, {"elapsed", 1}}))
                break;
        }
        if (!benchWait([&] { return session.state()->moveNo == before + 1; }, kRoomBenchCapMs)) {
            std::fprintf(stderr, "bench_game_room: move %d never arrived\n", k + 1);
            return 1;
        }
        benchSettle();
        const int paintsBefore = board.paints();
        QElapsedTimer timer;
        timer.start();
        board.canvas()->repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (board.paints() != paintsBefore + 1) {
            std::fprintf(stderr, "bench_game_room: the repaint after move %d painted no board\n", k + 1);
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    const QRectF square = board.boardRect();
    std::printf("bench_game_room: board repaint after a move at %.0f px: median %.3f ms, slowest %.3f ms over %d moves "
                "(%d board paints)\n",
                square.width(), ms[ms.size() / 2], ms.back(), moves, board.paints() - paintsBeforeMoves);

    // Ten seconds of ticks while black thinks.
    const int boardPaints = board.paints();
    const QString mainBefore = screen.infoPanel()->valueText(0, 1);
    const QString progressBefore = screen.progressText();
    int clockChanges = 0;
    QObject::connect(&screen.room(), &GameRoom::changed, &screen, [&](int parts) {
        clockChanges += parts == GameRoom::clockPart ? 1 : 0;
    });
    for (int step = 0; step < 100; ++step) {
        clock.advance(GameRoom::kTickMs);
        benchSettle();
    }
    std::printf("bench_game_room: 10 s of 100 ms ticks: %d clock redraws, %d board paints; black's main time %s -> %s, "
                "progress %s -> %s\n",
                clockChanges, board.paints() - boardPaints, qPrintable(mainBefore),
                qPrintable(screen.infoPanel()->valueText(0, 1)), qPrintable(progressBefore),
                qPrintable(screen.progressText()));

    const bool quietBoard = board.paints() == boardPaints;
    if (argc > 1 && !screen.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    // A second picture of the narrow window's layout, and a third of a spread-view cell.
    if (argc > 2) {
        screen.resize(720, 1100);
        benchSettle();
        if (!screen.grab().save(QString::fromLocal8Bit(argv[2])))
            return 1;
    }
    if (argc > 3) {
        RealtimeGameArgs cell = args;
        cell.compact = true;
        RealtimeGameScreen compact(cell);
        compact.resize(640, 420);
        compact.show();
        benchSettle();
        if (!compact.grab().save(QString::fromLocal8Bit(argv[3])))
            return 1;
    }
    return quietBoard ? 0 : 2;
}
