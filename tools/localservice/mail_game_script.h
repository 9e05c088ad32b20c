#pragma once

#include "util/json/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What tests script on the correspondence games beyond their rules, and the calls that the
// boards made, each with the program's clock at its arrival.
class MailGameScript {
public:
    struct Call {
        QString op;  // "beat", "start", "timeout", "endgame_open", "endgame_close", …
        int colour = 0;
        qint64 ms = 0;  // Clock::current().monotonicMs() when it came
    };

    // Fields laid over every snapshot of the game, key by key (null removes nothing: it is
    // written as null).
    void overlay(qint64 gameId, const Json& fields);
    // Keys left out of every snapshot of the game, as a server that does not send them.
    void withhold(qint64 gameId, const QStringList& keys);
    // The moves the next start plays in turn and reveals: {"color", "x", "y", "auto"},
    // x and y null for a pass.
    void revealOnStart(qint64 gameId, const Json& events);
    // The next conditional moves or passes take effect without meeting a line.
    void commitWithoutHit(qint64 gameId, int times = 1);
    // The next time-out reports are refused with this reason (409); with `endOnTime` the
    // game is first ended on time, as when the server noticed it itself.
    void refuseTimeout(qint64 gameId, const QString& reason, int times = 1, bool endOnTime = false);
    // What endgame_open answers as "remaining" (none: null).
    void setEgRemaining(qint64 gameId, std::optional<int> seconds);

    QList<Call> calls(qint64 gameId) const { return _calls.value(gameId); }
    QList<Call> calls(qint64 gameId, const QString& op) const;

    // For the service's side.
    void record(qint64 gameId, const QString& op, int colour);
    void dress(qint64 gameId, Json& snapshot);
    std::optional<Json> takeReveal(qint64 gameId);
    bool takeCommitWithoutHit(qint64 gameId);
    struct TimeoutRefusal {
        QString reason;
        bool endOnTime = false;
    };
    std::optional<TimeoutRefusal> takeTimeoutRefusal(qint64 gameId);
    std::optional<int> egRemaining(qint64 gameId) const { return _egRemaining.value(gameId); }

private:
    QHash<qint64, Json> _overlays;
    QHash<qint64, QStringList> _withheld;
    QHash<qint64, Json> _reveals;
    QHash<qint64, int> _withoutHit;
    QHash<qint64, QList<TimeoutRefusal>> _timeoutRefusals;
    QHash<qint64, std::optional<int>> _egRemaining;
    QHash<qint64, QList<Call>> _calls;
};
