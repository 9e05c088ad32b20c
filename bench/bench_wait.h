#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

// Runs the event loop until `done` holds or `capMs` pass, and answers whether `done`
// holds. It blocks between events (a timer wakes it every 20 ms to look at the cap), so
// the benchmark's own waiting costs no CPU and leaves the figures to the program. Objects
// let go with deleteLater() go as in the program's own loop (processEvents alone keeps
// them).
template <class Done>
bool benchWait(Done done, int capMs)
{
    QDeadlineTimer deadline(capMs);
    QTimer wake;
    wake.start(20);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}
