#pragma once

#include <QElapsedTimer>

#include <algorithm>

// Microseconds each of `count` runs of `body` takes, the best of `runs` rounds: the
// round least disturbed by the rest of the machine.
template <class Body>
double benchBestMicroseconds(int runs, int count, Body body)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            body();
        best = std::min(best, double(timer.nsecsElapsed()) / count / 1000);
    }
    return best;
}
