// Times the program's start: the real program (korvane, as built beside this benchmark)
// from its start to the first paint of the login page, against minimal_qt_window, a
// separately built Qt Widgets program of a few lines that shows the same texts. Both run
// headless (offscreen, no session bus, a store of their own) 10 times each, alternating,
// with first_paint_probe preloaded: it reports the first paint and the resident memory
// then, and ends the program. Prints the medians of the time from starting the process
// and of the time from main(), the resident memory at first paint, and the ratios, each
// with its goal.

#include "bench_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kStartRuns = 10;
constexpr double kStartGoalRatio = 1.2;
constexpr double kStartGoalMb = 45;

struct StartRun {
    double ms = 0;      // process start to first paint
    double mainMs = 0;  // main() to first paint
    double rssMb = 0;   // resident at first paint
    double peakMb = 0;  // peak resident by then
};

// Starts `program` with the probe preloaded, waiting for the paint of a `paintClass`.
bool startOnce(const std::string& program, const std::string& probe, const char* paintClass, StartRun& run)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "KV_PROBE_CLASS=", 15) != 0)
            env.emplace_back(*e);
    env.push_back("LD_PRELOAD=" + probe);
    env.push_back(std::string("KV_PROBE_CLASS=") + paintClass);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* args[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    const auto painted = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long mainNs = 0;
    long rssKb = 0;
    long peakKb = 0;
    if (std::sscanf(line.c_str(), "painted %lld %ld %ld", &mainNs, &rssKb, &peakKb) != 3)
        return false;
    run.ms = std::chrono::duration<double, std::milli>(painted - start).count();
    run.mainMs = double(mainNs) / 1e6;
    run.rssMb = double(rssKb) / 1024;
    run.peakMb = double(peakKb) / 1024;
    return true;
}

struct StartFigures {
    double ms;
    double mainMs;
    double rssMb;
    double peakMb;
};

StartFigures medians(const std::vector<StartRun>& runs)
{
    std::vector<double> ms, mainMs, rss, peak;
    for (const StartRun& r : runs) {
        ms.push_back(r.ms);
        mainMs.push_back(r.mainMs);
        rss.push_back(r.rssMb);
        peak.push_back(r.peakMb);
    }
    return {benchMedian(ms), benchMedian(mainMs), benchMedian(rss), benchMedian(peak)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDir here(QCoreApplication::applicationDirPath());
    const std::string real = QDir::cleanPath(here.filePath(QStringLiteral("../src/korvane"))).toStdString();
    const std::string minimal = here.filePath(QStringLiteral("minimal_qt_window")).toStdString();
    const std::string probe = here.filePath(QStringLiteral("libfirst_paint_probe.so")).toStdString();

    // The programs run headless, without a session bus, on a store of their own.
    QTemporaryDir store;
    QTemporaryDir runtime;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("LOCALAPPDATA", store.path().toLocal8Bit().constData(), 1);
    setenv("USERPROFILE", store.path().toLocal8Bit().constData(), 1);
    unsetenv("KORVANE_TEST_RUNNER");

    std::vector<StartRun> realRuns, minimalRuns;
    // One of each first, unmeasured, so both start from warm file caches.
    StartRun warm;
    if (!startOnce(real, probe, "LoginScreen", warm) || !startOnce(minimal, probe, "QLabel", warm)) {
        std::fprintf(stderr, "bench_login_start: a program did not paint\n");
        return 1;
    }
    for (int i = 0; i < kStartRuns; ++i) {
        StartRun a, b;
        if (!startOnce(real, probe, "LoginScreen", a) || !startOnce(minimal, probe, "QLabel", b)) {
            std::fprintf(stderr, "bench_login_start: a program did not paint\n");
            return 1;
        }
        realRuns.push_back(a);
        minimalRuns.push_back(b);
    }
    const StartFigures r = medians(realRuns);
    const StartFigures m = medians(minimalRuns);
    // Ratios pair by pair, which holds when the machine's speed drifts between runs.
    std::vector<double> ratio, mainRatio;
    for (int i = 0; i < kStartRuns; ++i) {
        ratio.push_back(realRuns[std::size_t(i)].ms / minimalRuns[std::size_t(i)].ms);
        mainRatio.push_back(realRuns[std::size_t(i)].mainMs / minimalRuns[std::size_t(i)].mainMs);
    }
    std::printf("start to the first paint, medians of %d runs (offscreen)\n", kStartRuns);
    std::printf("%-26s %14s %14s %16s %12s\n", "", "from start ms", "from main() ms", "resident MB", "peak MB");
    std::printf("%-26s %14.1f %14.1f %16.1f %12.1f\n", "korvane, login page", r.ms, r.mainMs, r.rssMb, r.peakMb);
    std::printf("%-26s %14.1f %14.1f %16.1f %12.1f\n", "minimal Qt Widgets window", m.ms, m.mainMs, m.rssMb, m.peakMb);
    std::printf("%-26s %14.2f %14.2f %16.2f %12.2f\n", "ratio (median of pairs)", benchMedian(ratio),
                benchMedian(mainRatio), r.rssMb / m.rssMb, r.peakMb / m.peakMb);
    std::printf("goal: at most %.1f× the minimal window from main(); under %.0f MB resident at first paint\n",
                kStartGoalRatio, kStartGoalMb);
    return 0;
}
