/*
 * Decides whether a need for a new token is met by the fresh token, by the run in flight, by a new
 * login or by none. renew() makes that choice, _waitBeforeRun() books the start, _run() makes the
 * attempt and _settle() turns its outcome into a token, none or a halt. clear() and stop() raise
 * the generation, by which a run sees on completion that it was let go.
 */
#include "net/api/kv_relogin_gate.h"

#include "net/api/kv_relogin.h"

#include <algorithm>

Failure KvReloginRefused()
{
    return Failure::reloginRefused();
}

KvReloginGate::KvReloginGate(QObject* parent) : QObject(parent) {}

Pending<std::optional<QString>> KvReloginGate::renew(const std::optional<QString>& oldToken, const Attempt& attempt)
{
    using Result = Pending<std::optional<QString>>;
    if (KvRelogin::halted())
        return Result::resolved(std::nullopt);
    if (_fresh && oldToken != _fresh)
        return Result::resolved(_fresh);  // the caller holds a token older than the one renewed
    const qint64 now = Clock::current().monotonicMs();
    // An unproven fresh token halts however old it is. One proven by passed() halts when refused
    // 59,999 ms after its issue, but may be renewed from 60,000 ms on.
    if (_fresh && (_freshUnproven || now - _freshAtMs < kRefusedAgainMs)) {
        // The token a renewal just issued was refused again: another login would not help.
        KvRelogin::halt();
        return Result::resolved(std::nullopt);
    }
    if (_inFlight)
        return *_inFlight;
    const quint64 run = ++_runs;
    _inFlightRun = run;
    _inFlight = _run(attempt, _generation, run, _waitBeforeRun(now));
    return *_inFlight;
}

qint64 KvReloginGate::_waitBeforeRun(qint64 nowMs)
{
    while (!_runStarts.empty() && _runStarts.front() <= nowMs - 60'000)
        _runStarts.pop_front();
    // The rest is measured from the last booked start, not from the end of that run.
    if (_lastRunStart && nowMs - *_lastRunStart >= kRestMs)
        _spacingStep = 0;
    qint64 start = nowMs;
    // The gaps run 1, 2, 4, 8 and 16 s, and the sixth, 32 s, is cut to 30 s. They count from the
    // last start, so a caller arriving after the gap has passed does not wait. The limit of 16
    // keeps the shift from overflowing in a long series.
    if (_lastRunStart && _spacingStep > 0)
        start = std::max(start, *_lastRunStart + std::min(kSpacingMs << std::min(_spacingStep - 1, 16), kSpacingCapMs));
    // With starts at 0, 1,000, 3,000 and 7,000 ms, a call at 8,000 looks four entries back to 0
    // and books 60,000, a wait of 52,000 ms.
    if (int(_runStarts.size()) >= kRunsPerMinute)
        start = std::max(start, _runStarts[_runStarts.size() - kRunsPerMinute] + 60'000);
    ++_spacingStep;
    // The booked start is recorded, not the time of the call, so the next run is spaced from when
    // this one really begins.
    _lastRunStart = start;
    _runStarts.push_back(start);
    return start - nowMs;
}

Pending<std::optional<QString>> KvReloginGate::_run(const Attempt& attempt, int generation, quint64 run,
                                                     qint64 waitMs)
{
    Promise<std::optional<QString>> promise;
    const auto start = [this, attempt, promise, generation, run] {
        const auto done = [this, promise, generation, run](const Outcome<std::optional<QString>>& outcome) {
            // A run let go can finish after a newer one has begun; the run number keeps it from
            // emptying the newer one's slot.
            if (_inFlightRun == run) {
                _inFlight.reset();
                _inFlightRun = 0;
            }
            promise.resolve(_settle(outcome, generation));
        };
        // A run let go while it waited makes no login.
        if (generation != _generation || KvRelogin::halted())
            done(Outcome<std::optional<QString>>::success(std::nullopt));
        else
            attempt().onDone(this, done);
    };
    if (waitMs <= 0) {
        start();
    } else {
        // Timers that have fired are dropped here, so the list does not grow with each delayed
        // run.
        std::erase_if(_waits, [](const Timer& t) { return !t.isActive(); });
        _waits.push_back(Clock::current().singleShot(waitMs, this, start));
    }
    return promise.pending();
}

std::optional<QString> KvReloginGate::_settle(const Outcome<std::optional<QString>>& outcome, int generation)
{
    // A run that outlived a clear or stop is harmless: it neither halts nor sets a token.
    if (generation != _generation || KvRelogin::halted())
        return std::nullopt;
    if (!outcome.ok()) {
        if (outcome.failure().kind == Failure::Kind::reloginRefused)
            KvRelogin::halt();
        return std::nullopt;  // no connection, time-out, a 5xx: a later need-login may try again
    }
    const std::optional<QString>& token = outcome.value();
    // A login that succeeds without a token would do the same next time, so it halts like a
    // refusal.
    if (!token || token->isEmpty()) {
        KvRelogin::halt();
        return std::nullopt;
    }
    _fresh = token;
    _freshAtMs = Clock::current().monotonicMs();
    _freshUnproven = true;
    return token;
}

void KvReloginGate::passed(const std::optional<QString>& token)
{
    if (token && token == _fresh)
        _freshUnproven = false;
}

void KvReloginGate::clear()
{
    // _runs is not reset along with the rest, so run numbers stay distinct across logins.
    ++_generation;
    _inFlight.reset();
    _inFlightRun = 0;
    _fresh.reset();
    _freshUnproven = false;
    _runStarts.clear();
    _lastRunStart.reset();
    _spacingStep = 0;
}

void KvReloginGate::stop()
{
    ++_generation;
    _inFlight.reset();
    _inFlightRun = 0;
}
