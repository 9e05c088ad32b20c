// The recorder's page against the local service, its board 760 px high: 40 moves are
// entered on a 19-line relay game, then 1,000 "update" states reach the page, each timed
// from the moment the link posts it to the moment the page has painted it. Then the clock
// ticks (the manual clock, in 250 ms steps) show that a tick whose seconds did not change
// rebuilds and paints nothing. With file names as arguments it also saves pictures of the
// page: in play wide and narrow, then with a pending result wide and narrow.

#include "bench_wait.h"
#include "localservice/local_service.h"
#include "net/game/realtime_client.h"
#include "net/game/recorder_room.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/game/game_room_board.h"
#include "ui/recorder/recorder_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRecBenchCapMs = 5000;
constexpr int kRecBenchStates = 1000;

void recBenchSettle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Everything posted so far, painting included, done now.
void recBenchFlush()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

// Counts the paint events of every widget of the program.
class RecBenchPaints : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++count;
        return false;
    }
};

bool recBenchSave(QWidget& window, const char* path)
{
    recBenchSettle();
    return window.grab().save(QString::fromLocal8Bit(path));
}

// The update of state `n`: the table's state with the move number, the side to move, a
// stone more on the board and whole seconds of main time, as the server sends it.
QString recBenchFrame(const Json& base, int n)
{
    Json state = base;
    state["move_no"] = n;
    state["turn"] = n % 2 + 1;
    Json& board = state["board"];
    const int point = (n * 7) % 361;
    board[point] = n % 2 + 1;
    board[(point + 180) % 361] = 0;
    state["relay"]["main_ms"] = Json{{"black", 3'000'000 - n * 1000}, {"white", 2'000'000 - n * 1000}};
    const Json update{{"type", "update"},
                      {"event", "move"},
                      {"by", 2 - n % 2},
                      {"detail", {{"x", point % 19}, {"y", point / 19}}},
                      {"state", state}};
    return kvjson::toQString(kvjson::dump(update));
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
        std::fprintf(stderr, "bench_recorder: the local service cannot listen\n");
        return 1;
    }
    const MemberBook::Member recorder = service.members().enter(QStringLiteral("記録係"));
    GameSetup setup;
    setup.mainSec = 3600;
    setup.periods = 5;
    const QString game = service.relays().offer(recorder, setup);

    // The body is 1300 × 760 under the 56 px bar: the board square is 760 px.
    KvNavigator navigator;
    navigator.resize(1300, 816);
    navigator.show();
    auto* screen = new RecorderScreen(service.gameUrl(), game, service.members().issue(recorder, MemberBook::TokenKind::ws),
                                      9, QStringLiteral("【中継】コルヴァン名人戦 第一局"));
    navigator.push(static_cast<KvPage*>(screen));
    RecorderRoom& room = screen->room();
    if (!benchWait([&] { return room.state().has_value(); }, kRecBenchCapMs)) {
        std::fprintf(stderr, "bench_recorder: no state\n");
        return 1;
    }
    room.press(recorder_screen::RecControl::start);
    if (!benchWait([&] { return room.playing(); }, kRecBenchCapMs))
        return 1;

    // Forty moves of a plausible opening, entered as the recorder taps them.
    const int opening[][2] = {{15, 3},  {3, 15}, {16, 15}, {3, 3},  {14, 16}, {2, 5},   {5, 2},   {9, 3},  {13, 2},
                              {16, 9},  {15, 5}, {5, 16},  {9, 15}, {16, 12}, {12, 15}, {2, 9},   {8, 2},  {6, 3},
                              {10, 2},  {9, 9},  {13, 9},  {4, 12}, {6, 14},  {12, 4},  {11, 3},  {15, 13}, {14, 14},
                              {17, 13}, {10, 9}, {9, 10},  {11, 11}, {7, 9},  {16, 4},  {17, 3},  {4, 6},  {3, 7},
                              {7, 5},   {8, 16}, {10, 16}, {9, 17}};
    for (const auto& [x, y] : opening) {
        const int before = room.state()->moveNo;
        clock.advance(7000);
        room.pointerDown(false);
        room.pointerUp(Pt{x, y});
        if (!benchWait([&] { return room.state()->moveNo == before + 1; }, kRecBenchCapMs)) {
            std::fprintf(stderr, "bench_recorder: move %d,%d never came back\n", x, y);
            return 1;
        }
    }
    recBenchSettle();
    if (argc > 2) {
        if (!recBenchSave(navigator, argv[1]))
            return 1;
        navigator.resize(700, 1500);
        if (!recBenchSave(navigator, argv[2]))
            return 1;
        navigator.resize(1300, 816);
    }
    if (argc > 4) {
        room.sendResult(QStringLiteral("resign"), QStringLiteral("black"));
        if (!benchWait([&] { return room.pending(); }, kRecBenchCapMs))
            return 1;
        if (!recBenchSave(navigator, argv[3]))
            return 1;
        navigator.resize(700, 1500);
        if (!recBenchSave(navigator, argv[4]))
            return 1;
        navigator.resize(1300, 816);
        room.press(recorder_screen::RecControl::back);
        if (!benchWait([&] { return !room.pending(); }, kRecBenchCapMs))
            return 1;
    }
    recBenchSettle();

    // The states: timed from the link's post to the painted page.
    const Json base = service.games().table(game)->state();
    constexpr int kFirst = 100;  // state numbers past the entered moves
    QElapsedTimer timer;
    qint64 postedAt = -1;
    int expected = -1;
    std::vector<double> ms;
    QObject::connect(&room.client(), &RealtimeClient::states, &room, [&] { postedAt = timer.nsecsElapsed(); },
                     Qt::DirectConnection);
    QObject::connect(&room, &RecorderRoom::changed, &room, [&] {
        if (postedAt < 0 || room.state()->moveNo != expected)
            return;
        recBenchFlush();
        ms.push_back((timer.nsecsElapsed() - postedAt) / 1e6);
        postedAt = -1;
    });
    GameRoomBoard& board = *screen->boardArea();
    RecBenchPaints paints;
    app.installEventFilter(&paints);
    const int boardPaints = board.paints();
    const int widgetPaints = paints.count;
    timer.start();
    for (int k = 1; k <= kRecBenchStates; ++k) {
        const int n = kFirst + k;
        expected = n;
        service.games().sendRaw(game, recBenchFrame(base, n));
        if (!benchWait([&] { return room.state()->moveNo == n && postedAt < 0; }, kRecBenchCapMs)) {
            std::fprintf(stderr, "bench_recorder: state %d never painted\n", k);
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_recorder: state to painted page at %.0f px: median %.3f ms, 90th %.3f ms, slowest %.3f ms over "
                "%zu states (%d board paints, %d widget paints)\n",
                board.boardRect().width(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), ms.size(),
                board.paints() - boardPaints, paints.count - widgetPaints);

    // Ticks: three within the shown second, then the one that changes it.
    recBenchSettle();
    const int rebuilds = screen->rebuilds();
    const int quietBoard = board.paints();
    const int quietWidgets = paints.count;
    int changes = 0;
    QObject::connect(&room, &RecorderRoom::changed, &room, [&] { ++changes; });
    for (int step = 0; step < 3; ++step) {
        clock.advance(RecorderRoom::kClockTickMs);
        recBenchSettle();
    }
    const bool quiet = changes == 0 && screen->rebuilds() == rebuilds && board.paints() == quietBoard
        && paints.count == quietWidgets;
    std::printf("bench_recorder: 3 ticks within a second: %d redraws, %d part rebuilds, %d board paints, %d widget "
                "paints\n",
                changes, screen->rebuilds() - rebuilds, board.paints() - quietBoard, paints.count - quietWidgets);
    clock.advance(RecorderRoom::kClockTickMs);
    recBenchSettle();
    std::printf("bench_recorder: the tick that changes the second: %d redraw, %d board paints, %d widget paints\n",
                changes, board.paints() - quietBoard, paints.count - quietWidgets);
    return quiet ? 0 : 2;
}
