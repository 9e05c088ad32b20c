#pragma once

#include "util/async/clock.h"

#include <QDateTime>
#include <QPointer>

#include <map>
#include <memory>

// A clock that moves only when told. Constructing one makes it Clock::current() until it
// is destroyed (then the clock it replaced is back). Timers fire inside advance(), in
// order of due time and then of scheduling, each with now() at its due time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& wallStart = QDateTime(QDate(2026, 10, 28), QTime(9, 5)));
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    qint64 monotonicMs() const override { return _nowMs; }
    QDateTime now() const override { return _wallStart.addMSecs(_nowMs); }
    Timer singleShot(qint64 ms, QObject* context, std::function<void()> fn) override;
    Timer periodic(qint64 ms, QObject* context, std::function<void()> fn) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Timers still waiting (whose context lives).
    int pendingTimers() const;

private:
    struct Entry {
        qint64 dueMs;
        qint64 periodMs;  // 0 for a single shot
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    class Core;
    Timer schedule(qint64 ms, qint64 periodMs, QObject* context, std::function<void()> fn);

    Clock* _previous;
    QDateTime _wallStart;
    qint64 _nowMs = 0;
    quint64 _nextId = 1;
    std::map<quint64, Entry> _entries;
    std::shared_ptr<bool> _alive;
};
