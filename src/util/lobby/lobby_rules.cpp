/*
 * Settles small lobby questions from the values passed in, without keeping state. The size
 * priority chosen for a class is meant to be merged into the match conditions, where an empty
 * result tells the caller that there is nothing to change.
 */
#include "util/lobby/lobby_rules.h"

#include "util/json/json.h"

#include <algorithm>

namespace room_lobby_screen {

QString selfUid(const std::optional<QString>& linkUid, qint64 memberId)
{
    if (linkUid && !linkUid->isEmpty())
        return *linkUid;
    return u'u' + QString::number(memberId);
}

QList<int> sizePriorityFor(std::optional<qint64> kaikyu)
{
    if (!kaikyu || *kaikyu < 1 || *kaikyu > 144)
        return {19, 13, 9};
    if (*kaikyu <= 72)
        return {19, 19, 19};
    if (*kaikyu <= 108)
        return {13, 19, 9};
    return {9, 13, 19};
}

std::optional<Json> withSizePriority(const Json& conds, const QList<int>& priority)
{
    // An empty list has no first entry to become the size, so it ends here.
    if (priority.isEmpty())
        return std::nullopt;
    const Json* held = kvjson::member(conds, "size_priority");
    if (held && held->is_array() && held->size() == std::size_t(priority.size())) {
        bool same = true;
        // Order matters and the first difference ends the loop: a held [19, 9, 13] differs from
        // [19, 13, 9] at the second entry.
        for (qsizetype i = 0; i < priority.size() && same; ++i)
            same = (*held)[std::size_t(i)].is_number() && (*held)[std::size_t(i)] == Json(priority[i]);
        if (same)
            return std::nullopt;
    }
    // The change is made on a copy, which keeps the other conditions; a value that is not an
    // object cannot take keys and gives way to an empty one.
    Json changed = conds.is_object() ? conds : Json::object();
    Json sizes = Json::array();
    for (const int size : priority)
        sizes.push_back(size);
    const bool allEqual = std::all_of(priority.cbegin(), priority.cend(), [&](int s) { return s == priority.first(); });
    changed["size_priority"] = sizes;
    changed["size"] = priority.first();
    changed["size_mode"] = allEqual ? "designate" : "prefer";
    return changed;
}

bool lessonSeatNoticeDue(std::optional<qint64> lastMs, qint64 nowMs)
{
    // Without an earlier notice it is due at once; a gap of 30000 ms is enough, 29999 is not.
    return !lastMs || nowMs - *lastMs >= kLessonSeatNoticeGapMs;
}

}  // namespace room_lobby_screen
