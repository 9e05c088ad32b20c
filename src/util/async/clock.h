#pragma once

#include <QDateTime>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>

// The program's one source of time. Every delay, time limit, clock tick and reconnect
// schedule runs on Clock::current(), so tests swap in a ManualClock and advance it
// instead of sleeping.

namespace clock_detail {
class TimerCore {
public:
    virtual ~TimerCore() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};
}  // namespace clock_detail

// Handle of a scheduled timer. Destroying the handle cancels the timer, so a timer kept
// as a member stops with its owner; detach() lets a one-shot run on its own (it still
// never runs after its context object is gone).
class [[nodiscard]] Timer {
public:
    Timer() = default;
    explicit Timer(std::shared_ptr<clock_detail::TimerCore> core);
    Timer(Timer&& other) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void cancel();
    bool isActive() const;
    void detach();

private:
    std::shared_ptr<clock_detail::TimerCore> _core;
};

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds on a monotonic scale with an arbitrary origin.
    virtual qint64 monotonicMs() const = 0;
    // Local wall-clock time.
    virtual QDateTime now() const = 0;

    // `fn` runs once after `ms` milliseconds, on the thread of `context`, unless the
    // timer is cancelled or `context` is destroyed first.
    virtual Timer singleShot(qint64 ms, QObject* context, std::function<void()> fn) = 0;
    // `fn` runs every `ms` milliseconds (at least 1) until cancelled or `context` dies.
    virtual Timer periodic(qint64 ms, QObject* context, std::function<void()> fn) = 0;

    // The clock in use: the system clock unless a ManualClock is alive.
    static Clock& current();

protected:
    static Clock* install(Clock* clock);  // answers the clock it replaces
};

class SystemClock final : public Clock {
public:
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    Timer singleShot(qint64 ms, QObject* context, std::function<void()> fn) override;
    Timer periodic(qint64 ms, QObject* context, std::function<void()> fn) override;
};
