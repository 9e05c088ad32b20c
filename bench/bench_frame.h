#pragma once

#include "bench_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Times a change of the UI up to its frame: the change itself, then what the program's loop
// does before the next event (the new widgets shown, the layouts run, the old widgets
// deleted, what changed painted). A run counts as painted only when the widget watched got
// a paint event in it, so a figure cannot leave out the painting it claims.

// Counts the paint events of one widget while it lives.
class BenchPaintCount : public QObject {
public:
    explicit BenchPaintCount(QObject* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The loop's work after a change, as far as it goes without waiting.
inline void benchSettleFrame()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Milliseconds of the UI thread's processor time and of the wall clock per run.
struct BenchFrames {
    std::vector<double> cpu;
    std::vector<double> wall;
    int unpainted = 0;

    // Runs `change` (given the run's number) `runs` times after one warm-up, each with
    // its frame, watching `watched` for the paint.
    static BenchFrames time(int runs, const std::function<void(int)>& change, QObject* watched)
    {
        BenchFrames f;
        for (int run = 0; run <= runs; ++run) {
            BenchPaintCount count(watched);
            const qint64 cpuStart = benchThreadNs();
            QElapsedTimer timer;
            timer.start();
            change(run);
            benchSettleFrame();
            const double wallMs = double(timer.nsecsElapsed()) / 1e6;
            const double cpuMs = double(benchThreadNs() - cpuStart) / 1e6;
            if (run == 0)
                continue;
            f.cpu.push_back(cpuMs);
            f.wall.push_back(wallMs);
            f.unpainted += count.paints == 0;
        }
        return f;
    }

    static double percentile90(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() * 9 / 10];
    }

    // One line: median, 90th percentile and best of both clocks against the goal.
    void print(const char* what, int goalMs) const
    {
        std::printf("  %-44s processor median %6.2f p90 %6.2f best %6.2f; wall median %6.2f p90 %6.2f;"
                    " goal < %d ms%s\n",
                    what, benchMedian(cpu), percentile90(cpu), *std::min_element(cpu.begin(), cpu.end()),
                    benchMedian(wall), percentile90(wall), goalMs, unpainted ? " (SOME RUNS NOT PAINTED)" : "");
    }
};
