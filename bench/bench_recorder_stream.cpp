// The recorder's page under a stream of states sent as fast as the line carries them: the
// local service runs on a thread of its own and writes 1,000, 3,000 and 10,000 "update"
// frames of a 19-line relay game back to back, each with another move number and side to
// move, and every other one paused (so the controls change with each state). Per size it
// prints the panel updates (and rebuilt parts) against the states, the longest turn of the
// program's loop (between two beats of a 5 ms heartbeat), the wall time until the last
// state shows and the resident memory it took over the page's level, then the order of
// growth of the time; medians of three streams a size with their range.

#include "bench_rss.h"
#include "bench_page_host.h"
#include "bench_service_thread.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "net/game/recorder_room.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/recorder/recorder_screen.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStreamCapMs = 120'000;
constexpr int kStreamReps = 3;

// The update of state `n` on the table's state `base`.
QString streamFrame(const Json& base, int n)
{
    Json state = base;
    state["move_no"] = n;
    state["turn"] = n % 2 + 1;
    state["relay"]["paused"] = n % 2 == 0;
    Json& board = state["board"];
    const int point = (n * 7) % 361;
    board[point] = n % 2 + 1;
    state["relay"]["main_ms"] = Json{{"black", 3'000'000 - n}, {"white", 2'000'000 - n}};
    return kvjson::toQString(kvjson::dump(Json{{"type", "update"},
                                               {"event", "move"},
                                               {"by", 2 - n % 2},
                                               {"detail", {{"x", point % 19}, {"y", point / 19}}},
                                               {"state", state}}));
}

// The longest gap between two beats of a 5 ms timer, and the most resident memory seen.
class StreamBeat : public QObject {
public:
    StreamBeat()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { beat(); });
    }
    void start()
    {
        longestMs = 0;
        peakMb = benchMegabytes("VmRSS");
        _clock.start();
        _last = 0;
        _timer.start(5);
    }
    void stop()
    {
        beat();
        _timer.stop();
    }
    void beat()
    {
        const qint64 now = _clock.nsecsElapsed();
        longestMs = std::max(longestMs, double(now - _last) / 1e6);
        _last = now;
        peakMb = std::max(peakMb, benchMegabytes("VmRSS"));
    }

    double longestMs = 0;
    double peakMb = 0;

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    benchOffscreen();
    QApplication app(argc, argv);
    BenchServiceThread service;
    if (!benchServiceUp(service, "bench_recorder_stream"))
        return 1;
    QString game;
    QString token;
    service.run([&] {
        const MemberBook::Member recorder = service.service().members().enter(QStringLiteral("記録係"));
        GameSetup setup;
        setup.mainSec = 3600;
        setup.periods = 5;
        game = service.service().relays().offer(recorder, setup);
        token = service.service().members().issue(recorder, MemberBook::TokenKind::ws);
    });

    KvNavigator navigator;
    navigator.resize(1300, 816);
    navigator.show();
    auto* screen = new RecorderScreen(service.gameUrl, game, token, 9, QStringLiteral("【中継】コルヴァン名人戦 第一局"));
    navigator.push(static_cast<KvPage*>(screen));
    RecorderRoom& room = screen->room();
    if (!benchWait([&] { return room.state().has_value(); }, 10'000)) {
        std::fprintf(stderr, "bench_recorder_stream: no state\n");
        return 1;
    }
    room.press(recorder_screen::RecControl::start);
    if (!benchWait([&] { return room.playing(); }, 10'000))
        return 1;
    benchWait([] { return false; }, 200);
    Json base;
    service.run([&] { base = service.service().games().table(game)->state(); });

    StreamBeat beat;
    int first = 1000;
    std::vector<double> sizes, walls;
    for (const int count : {1'000, 3'000, 10'000}) {
        std::vector<double> turns, shownAfter, grown, updates, rebuilt;
        for (int rep = 0; rep < kStreamReps; ++rep) {
            // Made on the service's thread, which the program's figures leave out.
            QStringList frames;
            service.run([&] {
                for (int k = 1; k <= count; ++k)
                    frames << streamFrame(base, first + k);
            });
            const int last = first + count;
            first = last + 1000;
            benchWait([] { return false; }, 300);
            const double level = benchMegabytes("VmRSS");
            int changes = 0;
            bool shownLast = false;
            const QMetaObject::Connection counting = QObject::connect(&room, &RecorderRoom::changed, &room, [&] {
                ++changes;
                shownLast = shownLast || room.state()->moveNo == last;
            });
            const int rebuilds = screen->rebuilds();
            beat.start();
            QElapsedTimer wall;
            wall.start();
            service.run([&] {
                for (const QString& frame : frames)
                    service.service().games().sendRaw(game, frame);
            });
            const bool shown = benchWait([&] { return shownLast; }, kStreamCapMs);
            const double wallMs = double(wall.nsecsElapsed()) / 1e6;
            benchWait([] { return false; }, 100);
            beat.stop();
            QObject::disconnect(counting);
            if (!shown) {
                std::fprintf(stderr, "bench_recorder_stream: the last of %d states never showed\n", count);
                return 1;
            }
            turns.push_back(beat.longestMs);
            shownAfter.push_back(wallMs);
            grown.push_back(beat.peakMb - level);
            updates.push_back(changes);
            rebuilt.push_back(screen->rebuilds() - rebuilds);
        }
        const auto range = [](const std::vector<double>& v) {
            return std::pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
        };
        std::printf("bench_recorder_stream: %5d states (median of %d, range): %5.0f panel updates, %5.0f parts "
                    "rebuilt; longest turn %8.1f ms (%.1f … %.1f); last state shown after %8.1f ms (%.1f … %.1f); "
                    "+%.0f MB resident at the peak (%.0f … %.0f)\n",
                    count, kStreamReps, benchMedian(updates), benchMedian(rebuilt), benchMedian(turns),
                    range(turns).first, range(turns).second, benchMedian(shownAfter), range(shownAfter).first,
                    range(shownAfter).second, benchMedian(grown), range(grown).first, range(grown).second);
        sizes.push_back(count);
        walls.push_back(benchMedian(shownAfter));
    }
    std::printf("bench_recorder_stream: order of growth of the time to the last state: %.2f, then %.2f\n",
                benchOrder(walls[0], sizes[0], walls[1], sizes[1]), benchOrder(walls[1], sizes[1], walls[2], sizes[2]));
    return 0;
}
