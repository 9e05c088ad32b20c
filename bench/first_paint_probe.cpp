// Loaded into a program with LD_PRELOAD by bench_login_start: at the end of the first paint
// of a widget of the class named in KV_PROBE_CLASS, it writes one line to its standard
// output, "painted <ns since main> <resident kB> <peak resident kB> <processor ns in all>
// <processor ns since main>", and ends the program. Its constructor runs after the
// program's libraries are loaded and just before the program's own start, so "since
// main" is from main() to that paint. Processor time counts every thread of the program
// and nothing of the others on a busy machine.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

qint64 probeNowNs(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

const qint64 gProbeStartNs = probeNowNs();
const qint64 gProbeStartCpuNs = probeNowNs(CLOCK_PROCESS_CPUTIME_ID);

// A line of /proc/self/status in kB, 0 when missing.
long probeStatusKb(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(status);
    return kb;
}

class FirstPaintProbe : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (_seen || event->type() != QEvent::Paint)
            return false;
        const char* wanted = std::getenv("KV_PROBE_CLASS");
        if (wanted && std::strcmp(object->metaObject()->className(), wanted) != 0)
            return false;
        _seen = true;
        // After the paint pass that this paint belongs to.
        QTimer::singleShot(0, [] {
            const qint64 ns = probeNowNs() - gProbeStartNs;
            const qint64 cpuNs = probeNowNs(CLOCK_PROCESS_CPUTIME_ID);
            std::printf("painted %lld %ld %ld %lld %lld\n", static_cast<long long>(ns), probeStatusKb("VmRSS"),
                        probeStatusKb("VmHWM"), static_cast<long long>(cpuNs),
                        static_cast<long long>(cpuNs - gProbeStartCpuNs));
            std::fflush(stdout);
            std::_Exit(0);
        });
        return false;
    }

private:
    bool _seen = false;
};

void installFirstPaintProbe()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintProbe)
