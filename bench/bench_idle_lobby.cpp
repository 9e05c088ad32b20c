// The idle lobby: a member sits in the official room of the local service (in this
// process, with its resident members and games) in a 1280 × 800 window and does nothing.
// After the start has settled, prints the process's processor time over 20 s (or the
// seconds given as the first argument) as a share of one core, then how often the
// window's widgets are painted, by kind, over 5 s more. The lobby's own polls and the service's answers
// are part of the figure, as they are of an idle lobby.

#include "bench_lobby_open.h"
#include "ui/frame/kv_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace {

constexpr int kIdleCapMs = 10000;
constexpr int kIdleSettleMs = 3000;
constexpr int kIdleCountMs = 5000;

double idleCpuSeconds(clockid_t which)
{
    timespec now{};
    clock_gettime(which, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop for `ms`; only one timer of the benchmark's wakes it.
void idleRun(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the paint events of every widget, by class.
class IdlePaints : public QObject {
public:
    std::map<std::string, int> byClass;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++byClass[watched->metaObject()->className()];
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchQuietProcess();
    QApplication app(argc, argv);
    kv_theme::apply();
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;

    BenchServiceThread service;
    KvNavigator navigator;
    if (!benchDemoLobby(service, navigator, "bench_idle_lobby", kIdleCapMs))
        return 1;
    idleRun(kIdleSettleMs);

    QElapsedTimer wall;
    wall.start();
    const double threadStart = idleCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = idleCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    idleRun(seconds * 1000);
    const double program = idleCpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    const double process = idleCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("idle lobby, 1280 × 800, %.1f s: the program's thread %.3f s of processor, %.2f %% of one core "
                "(goal: under 1 %%); with the service's thread %.2f %%\n",
                elapsed, program, 100.0 * program / elapsed, 100.0 * process / elapsed);

    // Then, apart (counting costs time of its own), what repaints while the lobby idles.
    IdlePaints paints;
    app.installEventFilter(&paints);
    idleRun(kIdleCountMs);
    app.removeEventFilter(&paints);
    std::printf("  paints per second by widget kind:");
    for (const auto& [kind, count] : paints.byClass)
        std::printf(" %s %.1f;", kind.c_str(), double(count) * 1000.0 / kIdleCountMs);
    std::printf("\n");
    return 0;
}
