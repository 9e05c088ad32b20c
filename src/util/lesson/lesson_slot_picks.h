#pragma once

#include "util/json/json_fwd.h"

#include <QDateTime>
#include <QList>

#include <optional>

// Which slots of the schedule tab take a press, and the newest row of a list, which the
// new-slot and reservation dialogs start from.
namespace lesson_screen_227 {

// Open ("status" 1) and not every place played.
bool slotIsOpenRow(const Json& slot);
// A member may book the slot now: it is open, less than 4 hours have passed since its
// start, a place is left, and it is not the member's own ("mine" the JSON true).
bool lessonCanReserve(const std::optional<Json>& slot, const QDateTime& now);
// The row with the greatest number under `key` (lessonNum), the first of equals; none
// for an empty list or when every number is negative.
std::optional<Json> lessonLastOf(const QList<Json>& rows, const char* key);

}  // namespace lesson_screen_227
