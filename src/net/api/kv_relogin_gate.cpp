#include "net/api/kv_relogin_gate.h"

#include "net/api/kv_relogin.h"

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
    if (_fresh && _freshUnproven) {
        // The token a renewal just issued was refused at once: another login would not help.
        KvRelogin::halt();
        return Result::resolved(std::nullopt);
    }
    if (_inFlight)
        return *_inFlight;
    const quint64 run = ++_runs;
    _inFlightRun = run;
    _inFlight = _run(attempt, _generation, run);
    return *_inFlight;
}

Pending<std::optional<QString>> KvReloginGate::_run(const Attempt& attempt, int generation, quint64 run)
{
    Promise<std::optional<QString>> promise;
    attempt().onDone(this, [this, promise, generation, run](const Outcome<std::optional<QString>>& outcome) {
        if (_inFlightRun == run) {
            _inFlight.reset();
            _inFlightRun = 0;
        }
        promise.resolve(_settle(outcome, generation));
    });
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
    if (!token || token->isEmpty()) {
        KvRelogin::halt();
        return std::nullopt;
    }
    _fresh = token;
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
    ++_generation;
    _inFlight.reset();
    _inFlightRun = 0;
    _fresh.reset();
    _freshUnproven = false;
}

void KvReloginGate::stop()
{
    ++_generation;
    _inFlight.reset();
    _inFlightRun = 0;
}
