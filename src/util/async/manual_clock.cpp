/*
 * Keeps timers in a map by id and fires them inside advance, one at a time. Each handle carries
 * the id and a weak token of the clock's life, so it may outlive the clock. Construction installs
 * the clock and destruction restores the previous one, so nested clocks must be destroyed in
 * reverse order.
 */
#include "util/async/manual_clock.h"

class ManualClock::Core final : public clock_detail::TimerCore {
public:
    Core(ManualClock* clock, std::weak_ptr<bool> alive, quint64 id) : _clock(clock), _alive(std::move(alive)), _id(id) {}
    void cancel() override
    {
        if (!_alive.expired())
            _clock->_entries.erase(_id);
    }
    bool isActive() const override
    {
        if (_alive.expired())
            return false;
        const auto it = _clock->_entries.find(_id);
        // An entry whose context has died stays in the map until advance sweeps it, so finding the
        // id is not enough.
        return it != _clock->_entries.end() && (!it->second.hasContext || it->second.context);
    }

private:
    ManualClock* _clock;
    std::weak_ptr<bool> _alive;
    quint64 _id;
};

ManualClock::ManualClock(const QDateTime& wallStart)
    : _previous(install(this)), _wallStart(wallStart), _alive(std::make_shared<bool>(true))
{
}

ManualClock::~ManualClock()
{
    install(_previous);
}

Timer ManualClock::singleShot(qint64 ms, QObject* context, std::function<void()> fn)
{
    return schedule(qMax<qint64>(0, ms), 0, context, std::move(fn));
}

Timer ManualClock::periodic(qint64 ms, QObject* context, std::function<void()> fn)
{
    const qint64 period = qMax<qint64>(1, ms);
    return schedule(period, period, context, std::move(fn));
}

Timer ManualClock::schedule(qint64 ms, qint64 periodMs, QObject* context, std::function<void()> fn)
{
    const quint64 id = _nextId++;
    _entries.emplace(id, Entry{_nowMs + ms, periodMs, QPointer<QObject>(context), context != nullptr, std::move(fn)});
    return Timer(std::make_shared<Core>(this, _alive, id));
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = _nowMs + qMax<qint64>(0, ms);
    for (;;) {
        // The search starts afresh on each pass, because a callback may add or cancel timers. Ids
        // ascend in the map and the comparison is strict, so the timer scheduled first wins a tie.
        auto next = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end();) {
            if (it->second.hasContext && !it->second.context) {
                it = _entries.erase(it);
                continue;
            }
            if (it->second.dueMs <= target && (next == _entries.end() || it->second.dueMs < next->second.dueMs))
                next = it;
            ++it;
        }
        if (next == _entries.end())
            break;
        _nowMs = qMax(_nowMs, next->second.dueMs);
        // Copied out before the call, since the entry may be erased below or by fn cancelling its
        // own timer.
        std::function<void()> fn = next->second.fn;
        // With a period of 10, advance(25) from 0 fires at 10 and 20 and leaves the next due time
        // at 30.
        if (next->second.periodMs > 0)
            next->second.dueMs += next->second.periodMs;
        else
            _entries.erase(next);
        fn();
    }
    _nowMs = target;
}

int ManualClock::pendingTimers() const
{
    int n = 0;
    for (const auto& [id, e] : _entries)
        if (!e.hasContext || e.context)
            ++n;
    return n;
}
