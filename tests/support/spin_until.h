#pragma once

#include "support/slow_build.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

// Turns the event loop until `done` holds (socket traffic on the loopback, queued
// signals). The cap only keeps a broken test from hanging. It counts this thread's
// processor time, for waits whose work (a test peer, the local service, the client) all
// runs on this thread: a loaded machine that holds the thread off does not end a wait
// whose work is still under way.
// A wait on nothing, the thread idle, ends on the wall clock at four times the cap.
inline bool spinUntil(const std::function<bool()>& done, int capMs = 5000)
{
    capMs *= kSlowBuildFactor;
    const double startMs = threadCpuMs();
    QDeadlineTimer idle(qint64(capMs) * 4);
    QTimer wake;  // looks at the processor time while the thread waits for more events
    wake.start(100);
    while (!done() && threadCpuMs() - startMs < capMs && !idle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}
