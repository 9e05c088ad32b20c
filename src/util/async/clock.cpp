/*
 * Implements the timer handles and the system clock on top of Qt. SystemClock's singleShot and
 * periodic both go through startQtTimer, which creates a QTimer owned by the context and wraps it
 * in a Timer handle. A cancel travels from the handle through its core to the QTimer.
 */
#include "util/async/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

Timer::Timer(std::shared_ptr<clock_detail::TimerCore> core) : _core(std::move(core)) {}

Timer& Timer::operator=(Timer&& other) noexcept
{
    if (this != &other) {
        // The old timer must be cancelled before its core is replaced, or it would go on firing
        // with no handle left to stop it.
        cancel();
        _core = std::move(other._core);
    }
    return *this;
}

Timer::~Timer()
{
    cancel();
}

void Timer::cancel()
{
    if (_core) {
        _core->cancel();
        _core.reset();
    }
}

bool Timer::isActive() const
{
    return _core && _core->isActive();
}

void Timer::detach()
{
    // Dropping the core without cancelling leaves the timer running, and the destructor then finds
    // nothing to stop.
    _core.reset();
}

namespace {

Clock*& installed()
{
    static Clock* clock = nullptr;
    return clock;
}

class QtTimerCore final : public clock_detail::TimerCore {
public:
    explicit QtTimerCore(QTimer* timer) : _timer(timer) {}
    void cancel() override
    {
        if (_timer) {
            _timer->stop();
            _timer->deleteLater();
            _timer.clear();
        }
    }
    bool isActive() const override { return _timer && _timer->isActive(); }

private:
    // Goes null when the context deletes the timer, so a later cancel does nothing.
    QPointer<QTimer> _timer;
};

Timer startQtTimer(qint64 ms, QObject* context, std::function<void()> fn, bool repeat)
{
    Q_ASSERT(context);
    // Parented to the context, so the timer dies with it.
    auto* timer = new QTimer(context);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    // A repeat of 0 ms becomes 1, a single shot of -5 becomes 0, and the next line cuts intervals
    // too large for int.
    const qint64 interval = repeat ? qMax<qint64>(1, ms) : qMax<qint64>(0, ms);
    timer->setInterval(int(qMin<qint64>(interval, std::numeric_limits<int>::max())));
    QObject::connect(timer, &QTimer::timeout, context, [timer, repeat, fn = std::move(fn)] {
        // Comes before fn, because fn may destroy the context and the timer with it.
        if (!repeat)
            timer->deleteLater();
        fn();
    });
    timer->start();
    return Timer(std::make_shared<QtTimerCore>(timer));
}

}  // namespace

Clock& Clock::current()
{
    if (Clock* c = installed())
        return *c;
    static SystemClock system;
    return system;
}

Clock* Clock::install(Clock* clock)
{
    Clock* previous = installed();
    installed() = clock;
    return previous;
}

qint64 SystemClock::monotonicMs() const
{
    // The origin is set by the first call, which therefore answers about 0.
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

Timer SystemClock::singleShot(qint64 ms, QObject* context, std::function<void()> fn)
{
    return startQtTimer(ms, context, std::move(fn), false);
}

Timer SystemClock::periodic(qint64 ms, QObject* context, std::function<void()> fn)
{
    return startQtTimer(ms, context, std::move(fn), true);
}
