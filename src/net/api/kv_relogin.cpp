/*
 * Keeps one login's credentials and renewal function in static members and turns them into
 * attempts for a single shared gate. begin() arms this state, end() and halt() disarm it, and
 * renewAfter() needs it armed. The gate reads halted() and calls halt() in turn, so both classes
 * act on the same flag.
 */
#include "net/api/kv_relogin.h"

#include <QCoreApplication>
#include <QPointer>

KvReloginGate& KvRelogin::_gate()
{
    // A child of the application object, so it goes with it rather than after it (a
    // QObject outliving the application); a later application object gets a new one.
    static QPointer<KvReloginGate> gate;
    if (!gate)
        gate = new KvReloginGate(QCoreApplication::instance());
    return *gate;
}

bool KvRelogin::halted()
{
    return _halted;
}

void KvRelogin::begin(Renew renew, const QString& name, const QString& password)
{
    _renew = std::move(renew);
    _name = name;
    _password = password;
    // Clearing raises the gate's generation, so a run still open from the previous login settles
    // to none and cannot put its token into this one.
    _gate().clear();
    _halted = false;
}

void KvRelogin::end()
{
    _renew = nullptr;
    _name.reset();
    _password.reset();
    _gate().clear();
    _halted = false;
}

void KvRelogin::halt()
{
    _halted = true;
    _renew = nullptr;
    _name.reset();
    _password.reset();
    // stop() rather than clear(), because current() must still find the gate's fresh token after a
    // halt.
    _gate().stop();
}

std::optional<QString> KvRelogin::current(const std::optional<QString>& token)
{
    const std::optional<QString> fresh = _gate().fresh();
    return fresh ? fresh : token;
}

void KvRelogin::passed(const std::optional<QString>& token)
{
    _gate().passed(token);
}

Pending<std::optional<QString>> KvRelogin::renewAfter(const std::optional<QString>& oldToken)
{
    // Also guards the dereferences of _name and _password below.
    if (!ready())
        return Pending<std::optional<QString>>::resolved(std::nullopt);
    KvReloginGate* gate = &_gate();
    // The attempt may start after a wait, so it carries copies that a later end() or halt() does
    // not empty.
    const Renew renew = _renew;
    const QString name = *_name;
    const QString password = *_password;
    return gate->renew(oldToken, [gate, renew, name, password] {
        Promise<std::optional<QString>> refusedOrToken;
        renew(name, password).onDone(gate, [refusedOrToken](const Outcome<std::optional<QString>>& outcome) {
            // For example, an API failure with status 401 halts re-login, while a 503 or a
            // transport failure passes through unchanged and leaves a later renewal possible.
            const bool refused = !outcome.ok() && outcome.failure().kind == Failure::Kind::api
                && outcome.failure().status >= 400 && outcome.failure().status <= 499;
            if (refused)
                refusedOrToken.reject(KvReloginRefused());
            else
                refusedOrToken.complete(outcome);
        });
        return refusedOrToken.pending();
    });
}

std::optional<QString> KvRelogin::passwordFor(const std::optional<QString>& name)
{
    if (_halted || !name || !_name || *name != *_name)
        return std::nullopt;
    return _password;
}

void KvRelogin::passwordChanged(const QString& password)
{
    // After end() or halt() no name is held, so a password change cannot arm renewal again.
    if (_name && !password.isEmpty())
        _password = password;
}

bool KvRelogin::ready()
{
    return !_halted && _renew && _name && !_name->isEmpty() && _password && !_password->isEmpty();
}

bool KvRelogin::giveUp322()
{
    return _halted || !ready();
}
