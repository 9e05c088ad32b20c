#pragma once

#include "support/slow_build.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A duration judged against a yardstick measured in the same run, the same way, on the same
// thread: a plain message of the same size read just before, or the same work at a quarter
// of the size. A busy machine stretches both alike (even in thread processor time: shared
// caches, memory bandwidth and a sibling hardware thread stretch work 1.5 to 2 times and
// more), while a fault (a quadratic reader, a turn that blocks for a second) stretches the
// work alone. A fixed number of milliseconds belongs in a benchmark, never in a test.
//
//     Yardstick turns("a plain message of that size", Yardstick::kPlainMessage);
//     for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
//         ... turns.yardstick(<the plain work's ms>);
//         ... turns.work(<the work's ms>);
//     }
//     QVERIFY2(turns.holds(), turns.figures());
//
// The two are sampled in turn and each side is judged by its median, so one sample that a
// burst on the machine stretched moves neither. A yardstick of next to nothing would make
// noise look like a fault: it is taken no smaller than the machine's pace (`paceMs`), a
// fixed piece of work timed beside each sample of it.
//
// Like is judged against like, or a busy machine moves one side alone:
// - The longest of many turns catches more of the machine's bursts than the longest of few.
//   Where the work is the longest turn of a reading and the yardstick that of the same
//   reading at a tenth of the size, which takes fewer turns, the smaller one is run as many
//   times over as makes about as many turns (`longestOf`), so both maxima meet as many
//   bursts. A reading done in one turn still costs many times its tenth's.
// - Only the work judged is timed: a test peer on the same thread (the local service)
//   writes a reply of megabytes in a turn of its own and hands it to the system over the
//   next few, so turns are taken once it has handed all of it over (`writing()`).
// - Both sides run on memory alike: a first run takes its memory fresh from the system (a
//   page can cost more than the work done on it), so the large work runs once before the
//   samples (`keepFreedMemory`), or every run starts on a heap that holds nothing freed.
class Yardstick {
public:
    static constexpr int kSamples = 3;

    // How many times a plain message of the same size a hostile one may cost: the reading of
    // a message dense with small values costs up to six or seven times that of one long text
    // of its bytes (the more so on a busy machine), and more than twice that leaves room for
    // noise, while a reader gone quadratic or a turn that blocks for a second costs hundreds
    // of times as much. The address sanitizer checks every allocation, so there dense values
    // cost up to three times more again.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr double kPlainMessage = 48;
#else
    static constexpr double kPlainMessage = 16;
#endif
    // How many times the heaviest real answer of a line a hostile one may cost: it is cut
    // at its bounds, so it costs less.
    static constexpr double kHeaviestAnswer = 2;
    // How many times the same work at a quarter of the size the work may cost: four times
    // for work that grows with its size (five where the larger work spills out of a cache),
    // sixteen for work that grows with its square (the study record writer that was
    // quadratic took fifteen times as long).
    static constexpr double kQuarterSize = 10;

    Yardstick(QByteArray what, double multiple) : _what(std::move(what)), _multiple(multiple) {}

    // One sample of the yardstick, and the machine's pace beside it.
    void yardstick(double ms)
    {
        _yardstick << ms;
        _pace << paceMs();
    }
    // One sample of a yardstick timed on the wall clock (work that waits on threads of its
    // own), and the machine's pace beside it on the same clock: time the thread spends
    // waiting for a processor counts on both sides, not on the work's alone.
    void wallYardstick(double ms)
    {
        _yardstick << ms;
        QElapsedTimer wall;
        wall.start();
        paceWork();
        _pace << double(wall.nsecsElapsed()) / 1e6;
    }
    // One sample of the work judged.
    void work(double ms) { _work << ms; }

    double yardstickMs() const { return std::max(median(_yardstick), median(_pace)); }
    double workMs() const { return median(_work); }
    double limitMs() const { return _multiple * yardstickMs(); }

    // Whether the work kept within its multiple of the yardstick; the figures go to the log.
    bool holds() const
    {
        qInfo("%s: %s", QTest::currentDataTag() ? QTest::currentDataTag() : "", figures().constData());
        return !_work.isEmpty() && !_yardstick.isEmpty() && workMs() <= limitMs();
    }
    // Like holds(), but each sample of the work judged against the yardstick's sample taken
    // beside it, and the middle of those judgements counts: where a busy machine's load
    // comes and goes over seconds, the medians of the two sides may come from different
    // spells of it, while a work sample and its neighbour share one.
    bool holdsInPairs() const
    {
        qInfo("%s: %s", QTest::currentDataTag() ? QTest::currentDataTag() : "", pairFigures().constData());
        return !_work.isEmpty() && _work.size() == _yardstick.size() && median(pairMultiples()) <= _multiple;
    }
    QByteArray pairFigures() const
    {
        QByteArray multiples;
        for (const double m : pairMultiples())
            multiples += (multiples.isEmpty() ? "" : ", ") + QByteArray::number(m, 'f', 2);
        return figures() + "; each sample against its neighbour: " + multiples + " times, at most "
            + QByteArray::number(_multiple, 'g', 3) + " on the median";
    }
    QByteArray figures() const
    {
        return QByteArray::number(workMs(), 'f', 1) + " ms, " + QByteArray::number(median(_yardstick), 'f', 1)
            + " ms for " + _what + " (pace " + QByteArray::number(median(_pace), 'f', 1) + " ms), at most "
            + QByteArray::number(_multiple, 'g', 3) + " times: " + QByteArray::number(limitMs(), 'f', 1) + " ms";
    }

    // The longest of what `times` runs of `run` answer (each a longest turn), or the first
    // negative answer (a run that failed).
    template <class Run>
    static double longestOf(int times, Run&& run)
    {
        double longest = 0;
        for (int time = 0; time < times; ++time) {
            const double ms = run();
            if (ms < 0)
                return ms;
            longest = std::max(longest, ms);
        }
        return longest;
    }

    // This thread's processor time for `f`.
    template <class F>
    static double cpuMs(F&& f)
    {
        const double start = threadCpuMs();
        f();
        return threadCpuMs() - start;
    }

    // This thread's processor time for a fixed piece of work that touches memory and
    // branches as readers do (a few tenths of a millisecond on a quiet machine): the least
    // a yardstick counts for, so that a stray page fault or interrupt is no fault.
    static double paceMs() { return cpuMs(paceWork); }

    // Keeps what the process frees for its own later use, for the rest of the test process.
    // Given back to the system after each sample, the larger work's memory is faulted in
    // again on every run, which on a virtual machine under load costs more than the work
    // and grows faster than it. Run the work once before the samples, so both sides start
    // on memory the process already holds.
    static void keepFreedMemory()
    {
#if defined(__GLIBC__)
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
#endif
    }

    // Each work sample over its yardstick sample (no smaller than the pace beside it).
    QList<double> pairMultiples() const
    {
        QList<double> multiples;
        for (qsizetype i = 0; i < std::min(_work.size(), _yardstick.size()); ++i)
            multiples << _work.at(i) / std::max(_yardstick.at(i), _pace.at(i));
        return multiples;
    }

    // The middle one of a few figures (the upper middle of an even count).
    static double median(QList<double> figures)
    {
        std::sort(figures.begin(), figures.end());
        return figures.isEmpty() ? 0 : figures.at(figures.size() / 2);
    }

private:
    // The fixed piece of work of the pace.
    static void paceWork()
    {
        std::vector<std::uint32_t> values(1 << 12);
        QByteArray bytes(1 << 18, 'x');
        std::uint32_t seed = 12345;
        for (std::uint32_t& v : values)
            v = seed = seed * 1664525u + 1013904223u;
        std::sort(values.begin(), values.end());
        QByteArray copy = bytes;
        copy[0] = char(values.front());
        volatile qsizetype sink = copy.count('x');
        (void)sink;
    }

    QByteArray _what;
    double _multiple;
    QList<double> _yardstick;
    QList<double> _work;
    QList<double> _pace;
};

// The longest turn of the event loop since the start (or the last `restart`), in this
// thread's processor time between two ticks of a fine timer: a loaded machine that holds
// the thread off does not count, while every handler and queued delivery that runs in one
// turn does.
class LongestTurn {
public:
    LongestTurn()
    {
        restart();
        _ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_ticker, &QTimer::timeout, &_ticker, [this] {
            const double now = threadCpuMs();
            _longestMs = std::max(_longestMs, now - _lastCpuMs);
            _lastCpuMs = now;
        });
        _ticker.start(1);
    }

    void restart()
    {
        _lastCpuMs = threadCpuMs();
        _longestMs = 0;
    }
    double longestMs() const { return _longestMs; }

private:
    QTimer _ticker;
    double _lastCpuMs = 0;
    double _longestMs = 0;
};
