#pragma once

#include "net/mail/mail_move.h"
#include "net/mail/mail_snapshot.h"
#include "util/json/json.h"

#include <QList>

#include <optional>

// The answer of play, pass, resign, arbitration, time-out and the endgame actions.
struct MailPlayResult {
    bool hit = false;               // the move met the opponent's anticipation
    std::optional<Json> result;     // the game ended with this result
    std::optional<MailSnapshot> snapshot;

    // None when "events" is not a list of objects or "snapshot" cannot be read.
    static std::optional<MailPlayResult> fromJson(const Json& object);
};

// The answer of the conditional move and pass.
struct MailHitCheckResult {
    bool committed = false;  // the move took effect now
    bool hit = false;
    QList<MailMove> events;  // the moves that followed, automatic answers among them
    std::optional<Json> result;

    // None when "events" is not a list of objects.
    static std::optional<MailHitCheckResult> fromJson(const Json& object);
};

// The server's view of a set of anticipation lines.
struct MailAntCheck {
    int lines = 0;
    int maxDepth = 0;

    // None when "nodes" is there and not a list.
    static std::optional<MailAntCheck> fromJson(const Json& object);
};

// The answer of opening the endgame negotiation's clock.
struct MailEgOpenResult {
    std::optional<int> remaining;  // seconds left in the present step

    // None when "armed" is there and not a truth value.
    static std::optional<MailEgOpenResult> fromJson(const Json& object);
};
