#pragma once

#include "support/await_outcome.h"
#include "support/hostile_peer.h"
#include "support/raw_http_peer.h"
#include "support/slow_build.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

// A raw HTTP peer that answers every request with the reply served last, and what that
// reply cost the client that asked for it.
class HostileReplies {
public:
    HostileReplies()
        : _peer([this](const RawHttpPeer::Request&) { return RawHttpPeer::Answer::json(200, _reply); })
    {
        _listening = _peer.listen(QHostAddress::LocalHost);
    }

    bool listening() const { return _listening; }
    QString base() const { return QString::fromLatin1(_peer.base()); }

    // The outcome of `ask()` answered with `reply`, its cost measured from the asking on.
    // The wait is only a cap: a sanitized build on a busy machine read a 6 MB answer in
    // more than 30 s.
    template <class Ask>
    auto serve(const QByteArray& reply, Ask ask)
    {
        _reply = reply;
        _cost.emplace();
        return awaitOutcome(ask(), 30000 * kSlowBuildFactor);
    }
    const LoopCost& cost() const { return *_cost; }

private:
    QByteArray _reply;
    RawHttpPeer _peer;
    bool _listening = false;
    std::optional<LoopCost> _cost;
};
