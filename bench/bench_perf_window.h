#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

// Opens and closes perf's recording around the timed sections, so that a profile leaves
// out the benchmark's own set-up and frame building. Run as
//   mkfifo /tmp/ctl && KORVANE_BENCH_PERF_CTL=/tmp/ctl perf record -D -1 --control=fifo:/tmp/ctl …
// Without the variable it does nothing.
class BenchPerfWindow {
public:
    BenchPerfWindow()
    {
        const QByteArray path = qgetenv("KORVANE_BENCH_PERF_CTL");
        if (!path.isEmpty())
            _control = std::fopen(path.constData(), "w");
    }
    ~BenchPerfWindow()
    {
        if (_control)
            std::fclose(_control);
    }
    BenchPerfWindow(const BenchPerfWindow&) = delete;
    BenchPerfWindow& operator=(const BenchPerfWindow&) = delete;

    void open() { say("enable\n"); }
    void close() { say("disable\n"); }

private:
    void say(const char* command)
    {
        if (!_control)
            return;
        std::fputs(command, _control);
        std::fflush(_control);
    }

    std::FILE* _control = nullptr;
};
