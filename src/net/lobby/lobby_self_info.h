#pragma once

#include "util/json/json_fwd.h"

#include <QHash>

#include <optional>

// The member's own results and counts, carried by some "list" messages.
struct LobbySelfInfo {
    qint64 win = 0;
    qint64 lose = 0;
    qint64 jigo = 0;
    qint64 totalWin = 0;
    qint64 totalLose = 0;
    qint64 totalJigo = 0;
    std::optional<qint64> feeDays;     // days of paid membership left
    QHash<qint64, qint64> roomCounts;  // room id → count

    // None unless the message carries "self_stats" as an object, "fee_days" or
    // "room_counts" as an object. `broken` is set when one of its numbers holds another
    // kind (the message is then dropped).
    static std::optional<LobbySelfInfo> fromList(const Json& message, bool* broken);
};
