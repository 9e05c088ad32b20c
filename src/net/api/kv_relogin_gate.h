#pragma once

#include "util/async/failure.h"
#include "util/async/pending.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The failure by which a renewal says that the server refused the credentials
// (a Failure of kind reloginRefused).
Failure KvReloginRefused();

// Runs at most one token renewal at a time, hands a renewed token to every later caller
// that still holds the old one, and halts re-login for the visit when a renewed token is
// itself refused before any request with it succeeded. One is shared by the WebSocket
// links (KvRelogin); each correspondence client owns its own.
class KvReloginGate : public QObject {
    Q_OBJECT
public:
    // Completes with a new token or none; KvReloginRefused when the server refused.
    using Attempt = std::function<Pending<std::optional<QString>>()>;

    explicit KvReloginGate(QObject* parent = nullptr);

    // A token or none; never fails. Callers during a renewal share its result.
    Pending<std::optional<QString>> renew(const std::optional<QString>& oldToken, const Attempt& attempt);
    // A request that carried `token` succeeded: a fresh token so proven may be renewed again.
    void passed(const std::optional<QString>& token);
    // Forgets the renewal in flight and the fresh token (a new login).
    void clear();
    // Lets the renewal in flight go; the fresh token stays to be handed out.
    void stop();

    std::optional<QString> fresh() const { return _fresh; }
    bool freshUnproven() const { return _freshUnproven; }
    bool renewing() const { return _inFlight.has_value(); }
    int generation() const { return _generation; }

private:
    Pending<std::optional<QString>> _run(const Attempt& attempt, int generation, quint64 run);
    std::optional<QString> _settle(const Outcome<std::optional<QString>>& outcome, int generation);

    std::optional<Pending<std::optional<QString>>> _inFlight;
    quint64 _inFlightRun = 0;  // which run _inFlight belongs to
    quint64 _runs = 0;
    std::optional<QString> _fresh;
    bool _freshUnproven = false;
    int _generation = 0;
};
