#pragma once

#include "bench_rss.h"
#include "bench_time.h"

#include <QTimer>

#include <algorithm>

// The longest turn of the program's loop while it lives: the thread's processor time
// between two ticks of a 5 ms timer, so that a busy machine holding the thread off does not
// count, while every handler and queued delivery run in one turn does. It also takes the
// resident memory when it starts and lets the peak start over from there.
class BenchTurns {
public:
    BenchTurns()
    {
        benchResetPeak();
        _residentMb = benchMegabytes("VmRSS");
        _last = benchThreadNs();
        _beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_beat, &QTimer::timeout, &_beat, [this] {
            const qint64 now = benchThreadNs();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _beat.start(5);
    }

    // The longest turn so far, in milliseconds (the one under way included).
    double longestMs() const { return double(std::max(_longest, benchThreadNs() - _last)) / 1e6; }
    // The peak of the resident memory over its level at the start, in megabytes.
    double growthMb() const { return benchMegabytes("VmHWM") - _residentMb; }

private:
    QTimer _beat;
    double _residentMb = 0;
    qint64 _last = 0;
    qint64 _longest = 0;
};
