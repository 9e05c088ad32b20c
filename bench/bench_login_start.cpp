// Times the program's start: the real program (korvane, as built beside this benchmark)
// from its start to the first paint of the login page, against minimal_qt_window, a
// separately built Qt Widgets program of a few lines that shows the same texts. Both run
// headless (offscreen, no session bus, a store of their own) with first_paint_probe
// preloaded: it reports the first paint and the resident memory then, and ends the
// program. The two run in pairs, the one first in a pair taking turns, so drift and the
// order within a pair weigh on both alike. Prints, for the time from starting the process
// and the time from main() apart, elapsed and in processor time (all the program's
// threads, none of the other programs on a busy machine), the medians and quartiles of
// each program and of the ratios pair by pair, the resident memory at first paint, and
// the load of the machine.
//
//   bench_login_start [PAIRS] [CPU]   PAIRS pairs (30 unless given), all on processor CPU
//                                      when given (the programs inherit it)

#include "bench_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kStartPairs = 30;
constexpr double kStartGoalRatio = 1.2;
constexpr double kStartGoalMb = 45;

struct StartRun {
    double ms = 0;      // process start to first paint
    double mainMs = 0;  // main() to first paint
    double rssMb = 0;   // resident at first paint
    double peakMb = 0;  // peak resident by then
    double cpuMs = 0;      // processor time of all its threads, process start to first paint
    double mainCpuMs = 0;  // the same from main()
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
    long long cpuNs = 0;
    long long mainCpuNs = 0;
    if (std::sscanf(line.c_str(), "painted %lld %ld %ld %lld %lld", &mainNs, &rssKb, &peakKb, &cpuNs, &mainCpuNs) != 5)
        return false;
    run.ms = std::chrono::duration<double, std::milli>(painted - start).count();
    run.mainMs = double(mainNs) / 1e6;
    run.rssMb = double(rssKb) / 1024;
    run.peakMb = double(peakKb) / 1024;
    run.cpuMs = double(cpuNs) / 1e6;
    run.mainCpuMs = double(mainCpuNs) / 1e6;
    return true;
}

// The quartiles and the median of a figure.
struct Spread {
    double low;
    double median;
    double high;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) {
        const double x = q * double(values.size() - 1);
        const std::size_t i = std::size_t(x);
        const double rest = x - double(i);
        return i + 1 < values.size() ? values[i] * (1 - rest) + values[i + 1] * rest : values[i];
    };
    return {at(0.25), at(0.5), at(0.75)};
}

template <class Figure>
std::vector<double> figures(const std::vector<StartRun>& runs, Figure figure)
{
    std::vector<double> out;
    for (const StartRun& r : runs)
        out.push_back(figure(r));
    return out;
}

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < a.size(); ++i)
        out.push_back(a[i] / b[i]);
    return out;
}

void printSpread(const char* what, const Spread& s, int decimals)
{
    std::printf("  %-34s %8.*f   (quartiles %.*f – %.*f)\n", what, decimals, s.median, decimals, s.low, decimals,
                s.high);
}

std::string loadAverage()
{
    FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file)
        return "?";
    char line[128] = {};
    if (!std::fgets(line, sizeof line, file))
        line[0] = 0;
    std::fclose(file);
    std::string text(line);
    return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kStartPairs;
    if (argc > 2) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::atoi(argv[2]), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) {
            std::fprintf(stderr, "bench_login_start: processor %s refused\n", argv[2]);
            return 1;
        }
    }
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

    const std::string loadBefore = loadAverage();
    std::vector<StartRun> realRuns, minimalRuns;
    // One of each first, unmeasured, so both start from warm file caches.
    StartRun warm;
    bool ok = startOnce(real, probe, "LoginScreen", warm) && startOnce(minimal, probe, "QLabel", warm);
    for (int i = 0; i < pairs && ok; ++i) {
        StartRun a, b;
        ok = i % 2 ? startOnce(minimal, probe, "QLabel", b) && startOnce(real, probe, "LoginScreen", a)
                   : startOnce(real, probe, "LoginScreen", a) && startOnce(minimal, probe, "QLabel", b);
        realRuns.push_back(a);
        minimalRuns.push_back(b);
    }
    if (!ok) {
        std::fprintf(stderr, "bench_login_start: a program did not paint\n");
        return 1;
    }
    const auto fromStart = [](const StartRun& r) { return r.ms; };
    const auto fromMain = [](const StartRun& r) { return r.mainMs; };
    const auto cpu = [](const StartRun& r) { return r.cpuMs; };
    const auto mainCpu = [](const StartRun& r) { return r.mainCpuMs; };
    const auto rss = [](const StartRun& r) { return r.rssMb; };
    const auto peak = [](const StartRun& r) { return r.peakMb; };
    std::printf("start to the first paint of the login page, %d interleaved pairs (offscreen%s); load %s → %s\n",
                pairs, argc > 2 ? (std::string(", on processor ") + argv[2]).c_str() : "", loadBefore.c_str(),
                loadAverage().c_str());
    using Figure = double (*)(const StartRun&);
    const std::pair<const char*, Figure> shown[] = {{"from main() to the first paint, elapsed", fromMain},
                                                    {"whole process to the first paint, elapsed", fromStart},
                                                    {"from main() to the first paint, processor time", mainCpu},
                                                    {"whole process to the first paint, processor time", cpu}};
    for (const auto& [title, figure] : shown) {
        const std::vector<double> r = figures(realRuns, figure);
        const std::vector<double> m = figures(minimalRuns, figure);
        std::printf("%s\n", title);
        printSpread("korvane, login page, ms", spread(r), 2);
        printSpread("minimal Qt Widgets window, ms", spread(m), 2);
        printSpread("ratio pair by pair", spread(ratios(r, m)), 3);
    }
    std::printf("resident at first paint, MB\n");
    printSpread("korvane, login page", spread(figures(realRuns, rss)), 1);
    printSpread("minimal Qt Widgets window", spread(figures(minimalRuns, rss)), 1);
    printSpread("korvane, peak by then", spread(figures(realRuns, peak)), 1);
    std::printf("goal: at most %.1f× the minimal window from main(); under %.0f MB resident at first paint\n",
                kStartGoalRatio, kStartGoalMb);
    return 0;
}
