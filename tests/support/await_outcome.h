#pragma once

#include "support/slow_build.h"
#include "util/async/pending.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <optional>

// Waits, with the event loop running, for a pending result that real network I/O on the
// loopback completes; the cap only keeps a broken test from hanging.
template <class T>
std::optional<Outcome<T>> awaitOutcome(const Pending<T>& pending, int capMs = 5000 * kSlowBuildFactor)
{
    QObject context;
    std::optional<Outcome<T>> outcome;
    pending.onDone(&context, [&outcome](const Outcome<T>& o) { outcome = o; });
    // Woken by each event (socket data, queued deliveries), so no step waits on a poll.
    QDeadlineTimer deadline(capMs);
    QTimer cap;
    cap.start(capMs);
    while (!outcome && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return outcome;
}

// The value of a pending result that must succeed (a default value after a failed QVERIFY).
#define AWAIT_VALUE(var, pending)                                                                  \
    const auto var##Outcome = awaitOutcome(pending);                                               \
    QVERIFY2(var##Outcome.has_value(), "no outcome");                                              \
    QVERIFY2(var##Outcome->ok(),                                                                   \
             var##Outcome->ok() ? "" : qPrintable(var##Outcome->failure().toString()));            \
    const auto& var = var##Outcome->value()

// The failure of a pending result that must fail.
#define AWAIT_FAILURE(var, pending)                                                                \
    const auto var##Outcome = awaitOutcome(pending);                                               \
    QVERIFY2(var##Outcome.has_value(), "no outcome");                                              \
    QVERIFY2(!var##Outcome->ok(), "succeeded");                                                    \
    const Failure& var = var##Outcome->failure()
