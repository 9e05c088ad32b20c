#pragma once

#include "net/api/kv_relogin_gate.h"
#include "util/async/pending.h"

#include <QString>

#include <functional>
#include <optional>

// The process-wide re-login state of one visit: the credentials of the current login
// (in memory only, never stored or logged), the renewal function that the login flow
// gives, a halted flag, and the gate shared by the lobby, game and study links.
class KvRelogin {
public:
    // Logs in with (name, password) and completes with the new WebSocket token or none.
    using Renew = std::function<Pending<std::optional<QString>>(const QString& name, const QString& password)>;

    KvRelogin() = delete;

    // Renewal is over for this visit; the correspondence clients read it too.
    static bool halted();

    // At a successful login: keeps the three, clears the shared gate, lifts a halt.
    static void begin(Renew renew, const QString& name, const QString& password);
    // When the login screen opens and at every login attempt: forgets all, lifts a halt
    // (tests start from here too).
    static void end();
    // Stops renewing for this visit; the shared gate's fresh token is still handed out.
    static void halt();

    // The token renewed since the login when there is one, else `token`.
    static std::optional<QString> current(const std::optional<QString>& token);
    // A request that carried `token` succeeded.
    static void passed(const std::optional<QString>& token);
    // A renewed token or none; none at once unless ready. A 4xx refusal of the renewal
    // login halts re-login.
    static Pending<std::optional<QString>> renewAfter(const std::optional<QString>& oldToken);

    // The held password when not halted and `name` is the held name; else none.
    static std::optional<QString> passwordFor(const std::optional<QString>& name);
    // After a password change: replaces the held password (only a non-empty one, only
    // while a login is held).
    static void passwordChanged(const QString& password);

    static bool ready();
    static bool giveUp322();

private:
    static KvReloginGate& _gate();

    static inline bool _halted = false;
    static inline Renew _renew;
    static inline std::optional<QString> _name;
    static inline std::optional<QString> _password;
};
