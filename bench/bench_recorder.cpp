// The recorder's page against the local service, its board 760 px high: 40 moves are
// entered on a 19-line relay game, then 1,000 "update" states reach the page, each timed
// from the moment the link posts it to the moment the page has painted it. Then the clock
// ticks (the manual clock, in 250 ms steps) show that a tick whose seconds did not change
// rebuilds and paints nothing. Then play stops and 1,000 states of the endgame negotiation,
// each with 100 stones marked dead, are timed the same way. With file names as arguments
// it also saves pictures of the page: in play wide and narrow, then with a pending result
// wide and narrow, then the joint marking with dead marks and a proposal awaiting assent.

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

// The loop's work so far done, what the page draws on its zero-delay timer included.
void recBenchSettle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        if (auto* manual = dynamic_cast<ManualClock*>(&Clock::current()))
            manual->advance(0);
    }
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

// The negotiation state `n`: 100 of white's stones marked dead (the set moves by a point
// each state) and two points of teire, as the server sends it after a mark.
QString recBenchMarks(const Json& base, int n)
{
    Json state = base;
    state["move_no"] = n;
    Json& board = state["board"];
    Json dead = Json::array();
    for (int k = 0; k < 100; ++k) {
        const int point = (k * 3 + n) % 361;
        board[point] = 2;
        dead.push_back(point);
    }
    state["endgame"]["dead"] = dead;
    state["endgame"]["inserted"] = Json::array({(n + 1) % 361, (n + 4) % 361});
    const Json update{{"type", "update"}, {"event", "rec"}, {"state", state}};
    return kvjson::toQString(kvjson::dump(update));
}

// Times each state sent from the moment the link posts it to the moment the page has
// painted it; a state is known by its move number.
class RecBenchTimer {
public:
    RecBenchTimer(RecorderRoom& room, ManualClock& clock) : _room(room), _clock(clock)
    {
        QObject::connect(&room.client(), &RealtimeClient::states, &room, [this] { _postedAt = _timer.nsecsElapsed(); },
                         Qt::DirectConnection);
        QObject::connect(&room, &RecorderRoom::changed, &room, [this] {
            if (_postedAt < 0 || _room.state()->moveNo != _expected)
                return;
            recBenchFlush();
            _ms.push_back((_timer.nsecsElapsed() - _postedAt) / 1e6);
            _postedAt = -1;
        });
        _timer.start();
    }

    // Sends `count` states made by `frame` for the numbers after `first`; the sorted
    // times, empty when one was never painted.
    template <class Frame>
    std::vector<double> run(LocalService& service, const QString& game, int first, int count, Frame frame)
    {
        _ms.clear();
        for (int k = 1; k <= count; ++k) {
            const int n = first + k;
            _expected = n;
            service.games().sendRaw(game, frame(n));
            // The page draws on a zero-delay timer of the program's clock.
            if (!benchWait(
                    [&] {
                        _clock.advance(0);
                        return _room.state()->moveNo == n && _postedAt < 0;
                    },
                    kRecBenchCapMs)) {
                std::fprintf(stderr, "bench_recorder: state %d never painted\n", k);
                return {};
            }
        }
        std::sort(_ms.begin(), _ms.end());
        return _ms;
    }

private:
    RecorderRoom& _room;
    ManualClock& _clock;
    QElapsedTimer _timer;
    qint64 _postedAt = -1;
    int _expected = -1;
    std::vector<double> _ms;
};

void recBenchReport(const char* what, const std::vector<double>& ms, const GameRoomBoard& board, int boardPaints,
                    int widgetPaints)
{
    std::printf("bench_recorder: %s at %.0f px: median %.3f ms, 90th %.3f ms, slowest %.3f ms over %zu states (%d "
                "board paints, %d widget paints)\n",
                what, board.boardRect().width(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), ms.size(),
                boardPaints, widgetPaints);
}

// One endgame step for `side`, answered by the next state.
bool recBenchStep(RecorderRoom& room, int side, const char* action)
{
    const QString key = room.autoKey();
    room.client().recEg(side, QString::fromLatin1(action));
    return benchWait([&] { return room.autoKey() != key; }, kRecBenchCapMs);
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
    RecBenchTimer timer(room, clock);
    GameRoomBoard& board = *screen->boardArea();
    RecBenchPaints paints;
    app.installEventFilter(&paints);
    int boardPaints = board.paints();
    int widgetPaints = paints.count;
    const std::vector<double> ms =
        timer.run(service, game, kFirst, kRecBenchStates, [&](int n) { return recBenchFrame(base, n); });
    if (ms.empty())
        return 1;
    recBenchReport("state to painted page", ms, board, board.paints() - boardPaints, paints.count - widgetPaints);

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

    // The endgame: play stops, black marks three of white's groups dead in the joint
    // marking, and a proposal by black waits for white's assent.
    const int stoppedAt = service.games().table(game)->moveCount();
    for (int k = 1; k <= 2; ++k) {
        room.press(recorder_screen::RecControl::pass);
        if (!benchWait([&] { return room.state()->moveNo == stoppedAt + k; }, kRecBenchCapMs)) {
            std::fprintf(stderr, "bench_recorder: pass %d never came back\n", k);
            return 1;
        }
    }
    if (!benchWait([&] { return room.negotiation() != nullptr; }, kRecBenchCapMs)) {
        std::fprintf(stderr, "bench_recorder: play never stopped\n");
        return 1;
    }
    for (const Pt at : {Pt{3, 15}, Pt{16, 9}, Pt{5, 16}}) {
        const qsizetype before = room.state()->endgame->dead.size();
        room.pointerDown(false);
        room.pointerUp(at);
        if (!benchWait([&] { return room.state()->endgame->dead.size() > before; }, kRecBenchCapMs)) {
            std::fprintf(stderr, "bench_recorder: no dead mark at %d,%d\n", at.x, at.y);
            return 1;
        }
    }
    if (argc > 6) {
        if (!recBenchSave(navigator, argv[5]))
            return 1;
        if (!recBenchStep(room, 1, "propose") || !recBenchStep(room, 2, "propose") || !recBenchStep(room, 1, "confirm")) {
            std::fprintf(stderr, "bench_recorder: no proposal\n");
            return 1;
        }
        // The proposal needs white's assent, as one presented alone would.
        service.games().table(game)->endgame().setAssentRequired(true);
        service.games().sendRaw(game, kvjson::toQString(kvjson::dump(Json{
                                          {"type", "update"}, {"event", "rec"},
                                          {"state", service.games().table(game)->state()}})));
        if (!benchWait([&] { return room.state()->endgame->assentRequired; }, kRecBenchCapMs)
            || !recBenchSave(navigator, argv[6]))
            return 1;
        room.press(recorder_screen::RecControl::restart);
        if (!benchWait([&] { return room.state()->endgame->egState == QStringLiteral("negotiation"); },
                       kRecBenchCapMs)) {
            std::fprintf(stderr, "bench_recorder: no start again\n");
            return 1;
        }
    }
    recBenchSettle();
    const Json marking = service.games().table(game)->state();
    boardPaints = board.paints();
    widgetPaints = paints.count;
    const std::vector<double> marked = timer.run(service, game, 2 * kFirst + kRecBenchStates, kRecBenchStates,
                                                 [&](int n) { return recBenchMarks(marking, n); });
    if (marked.empty())
        return 1;
    recBenchReport("negotiation state with 100 dead marks to painted page", marked, board,
                   board.paints() - boardPaints, paints.count - widgetPaints);
    return quiet ? 0 : 2;
}
