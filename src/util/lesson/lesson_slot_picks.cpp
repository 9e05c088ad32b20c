/*
 * Decides whether a slot row is open and bookable, and finds the row with the highest number under
 * a key. lessonCanReserve adds time, places and ownership to the test of slotIsOpenRow.
 */
#include "util/lesson/lesson_slot_picks.h"

#include "util/json/json.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"

namespace lesson_screen_227 {

bool slotIsOpenRow(const Json& slot)
{
    return lessonNum(slot, "status") == 1 && !lesson_logic_227::slotIsDone(slot);
}

bool lessonCanReserve(const std::optional<Json>& slot, const QDateTime& now)
{
    if (!slot || !slotIsOpenRow(*slot))
        return false;
    const Json* mine = kvjson::member(*slot, "mine");
    // The type is tested before get<bool>, so a "mine" sent as 1 or as a text does not count as
    // own.
    const bool own = mine && mine->is_boolean() && mine->get<bool>();
    return !lesson_logic_227::slotSpanOver(*slot, now) && lesson_logic_227::slotRemaining(*slot) > 0 && !own;
}

std::optional<Json> lessonLastOf(const QList<Json>& rows, const char* key)
{
    std::optional<Json> best;
    // Starting at -1 lets a value of 0 win, which is also what a row without the key reads.
    qint64 bestValue = -1;
    for (const Json& row : rows) {
        const qint64 value = lessonNum(row, key);
        if (value > bestValue) {
            best = row;
            bestValue = value;
        }
    }
    return best;
}

}  // namespace lesson_screen_227
