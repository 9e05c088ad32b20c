#pragma once

#include "util/async/clock.h"
#include "util/async/failure.h"
#include "util/async/pending.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The failure by which a renewal says that the server refused the credentials
// (a Failure of kind reloginRefused).
Failure KvReloginRefused();

// Runs at most one token renewal at a time, hands a renewed token to every later caller
// that still holds the old one, and halts re-login for the visit when a renewed token is
// itself refused: before any request with it succeeded, or within a short window of its
// issue even when one did. Renewals are spaced on the program's clock, with a growing
// delay and a cap per minute, so that a server that keeps refusing never makes the
// client log in over and over. One is shared by the WebSocket links (KvRelogin); each
// correspondence client owns its own.
class KvReloginGate : public QObject {
    Q_OBJECT
public:
    // Completes with a new token or none; KvReloginRefused when the server refused.
    using Attempt = std::function<Pending<std::optional<QString>>()>;

    // A token the service just issued does not expire within a minute: refused again so
    // soon, the refusal is the service's answer to these credentials, and another login
    // would only repeat it.
    static constexpr qint64 kRefusedAgainMs = 60'000;
    // The first renewal starts at once; each later one waits this long after the one
    // before it started, twice as long each time up to the cap, until renewals have
    // rested for kRestMs.
    static constexpr qint64 kSpacingMs = 1'000;
    static constexpr qint64 kSpacingCapMs = 30'000;
    static constexpr qint64 kRestMs = 10 * 60'000;
    // And no more than this many start within any minute.
    static constexpr int kRunsPerMinute = 4;

    explicit KvReloginGate(QObject* parent = nullptr);

    // A token or none; never fails. Callers during a renewal share its result.
    Pending<std::optional<QString>> renew(const std::optional<QString>& oldToken, const Attempt& attempt);
    // A request that carried `token` succeeded: a fresh token so proven may be renewed again.
    void passed(const std::optional<QString>& token);
    // Forgets the renewal in flight, the fresh token and the spacing (a new login).
    void clear();
    // Lets the renewal in flight go; the fresh token stays to be handed out.
    void stop();

    std::optional<QString> fresh() const { return _fresh; }
    bool freshUnproven() const { return _freshUnproven; }
    bool renewing() const { return _inFlight.has_value(); }
    int generation() const { return _generation; }

private:
    qint64 _waitBeforeRun(qint64 nowMs);
    Pending<std::optional<QString>> _run(const Attempt& attempt, int generation, quint64 run, qint64 waitMs);
    std::optional<QString> _settle(const Outcome<std::optional<QString>>& outcome, int generation);

    std::optional<Pending<std::optional<QString>>> _inFlight;
    quint64 _inFlightRun = 0;  // which run _inFlight belongs to
    quint64 _runs = 0;
    std::optional<QString> _fresh;
    qint64 _freshAtMs = 0;  // when the fresh token was issued
    bool _freshUnproven = false;
    int _generation = 0;
    std::deque<qint64> _runStarts;  // of the last minute, oldest first
    std::optional<qint64> _lastRunStart;
    int _spacingStep = 0;  // renewals since the last rest
    std::vector<Timer> _waits;  // runs waiting for their start
};
