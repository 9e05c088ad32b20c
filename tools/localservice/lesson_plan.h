#pragma once

#include <QtGlobal>

#include <optional>

// What a lesson application buys, as the lesson service took it: the slot it plays in,
// the reservation it takes (none for a walk-in, which books its place once the game is
// made), the minutes paid for, the commentary, the price, and the handicap reduction the
// member's conditions ask for where the slot's teacher accepts one.
struct LessonPlan {
    qint64 slotId = 0;
    std::optional<qint64> reserveId;
    qint64 minutes = 0;
    bool withComment = false;
    qint64 amount = 0;
    bool handiDownOk = false;
    qint64 handiDown = 0;  // 0 to 3 stones
};
