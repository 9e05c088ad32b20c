/*
 * Fills the opening values of the two dialogs by falling through sources in order of preference:
 * the saved conditions, then the newest row of the list, then a fixed default. The newest row is
 * found by its id, and numbers are read leniently, so a field that cannot be read counts as
 * absent. The results are plain values that hold no reference to the rows they came from.
 */
#include "util/lesson/lesson_dialog_starts.h"

#include "util/json/json.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_prices.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_choices.h"
#include "util/lesson/lesson_slot_picks.h"
#include "util/lesson/lesson_slot_rules.h"

#include <algorithm>

using lesson_logic_227::_num;
using lesson_logic_227::_numOrNull;

namespace lesson_screen_227 {
namespace {

// Merges two kinds of absence, no row and no readable number in it, so callers can chain fallbacks
// without testing the row.
std::optional<qint64> condNumber(const std::optional<Json>& row, const char* key)
{
    return row ? _numOrNull(*row, key) : std::nullopt;
}

}  // namespace

qint64 LessonReserveValues::total() const
{
    return lesson_logic_227::lessonPrice(feeBase, feeComment, feePer10, minutes, withComment);
}

int LessonReserveValues::storedStones() const
{
    // `stones` keeps a value of at least 1 from the start even while no reduction is chosen, so
    // the choice has to be tested here.
    return handiChosen ? int(stones) : 0;
}

LessonReserveValues lessonReserveStart(const Json& slot, const std::optional<Json>& cond,
                                       const QList<Json>& reservations,
                                       const std::function<std::optional<qint64>()>& loadStored)
{
    LessonReserveValues v;
    v.minuteChoices = lesson_logic_227::slotMinuteChoices(slot);
    v.feeBase = _num(slot, "fee_base");
    v.feePer10 = _num(slot, "fee_per_10min");
    v.feeComment = _numOrNull(slot, "fee_comment");
    // The presence of the fee decides, not its amount: a comment fee of 0 still offers the
    // comment.
    v.commentOffered = v.feeComment.has_value();
    const std::optional<Json> last = lessonLastOf(reservations, "reserve_id");
    const qint64 longest = v.minuteChoices.isEmpty() ? 0 : v.minuteChoices.last();
    v.minutes = lessonPickWithCond(v.minuteChoices, condNumber(cond, "minutes"), condNumber(last, "minutes"), longest);
    // The first source that exists decides alone: conditions without a readable "with_comment"
    // mean no comment, and the newest reservation is not asked.
    if (!v.commentOffered)
        v.withComment = false;
    else if (cond)
        v.withComment = _num(*cond, "with_comment") == 1;
    else if (last)
        v.withComment = _num(*last, "with_comment") == 1;
    v.handiAllowed = lesson_handi_235::slotHandiDownOk(slot);
    std::optional<qint64> stored = condNumber(cond, "handi_down");
    // Calling an empty std::function throws, so a caller may pass none and simply has no stored
    // value.
    if (!stored && loadStored)
        stored = loadStored();
    v.handiChosen = v.handiAllowed && stored.value_or(0) > 0;
    // A stored 2 opens as chosen with 2 stones; 0 opens as not chosen with 1 ready; 5 counts as
    // chosen but falls back to 1.
    v.stones = stored && *stored >= 1 && *stored <= 3 ? *stored : 1;
    return v;
}

LessonSlotAddValues lessonSlotAddStart(const QDateTime& now, const std::optional<Json>& cond,
                                       const QList<Json>& slotRows, const QList<qint64>& minutesList)
{
    LessonSlotAddValues v;
    v.dateChoices = lessonDateChoices(now);
    v.timeChoices = lessonTimeChoices();
    v.minuteChoices = minutesList;
    const std::optional<Json> last = lessonLastOf(slotRows, "slot_id");
    v.date = v.dateChoices.isEmpty() ? 0 : v.dateChoices.first();
    const std::optional<QString> lastTime =
        last ? std::optional<QString>(lesson_logic_227::lessonTextOf(*last, "time")) : std::nullopt;
    // value(0) gives an empty text on an empty list, where first() would not be allowed.
    v.time = lessonPickDefaultText(v.timeChoices, lastTime, v.timeChoices.value(0));
    v.capacity = lessonPickWithCond({1, 2, 3, 4}, condNumber(cond, "capacity"), condNumber(last, "capacity"), 1);
    v.minutes = lessonPickWithCond(minutesList, condNumber(cond, "minutes"), condNumber(last, "minutes"), 30);
    v.handiOk = cond && _num(*cond, "handi_down_ok") == 1;
    // Fees do not fall back to the newest slot. The comment fee below stays absent rather than 0,
    // since absent and free differ.
    v.feeBase = condNumber(cond, "fee_base").value_or(0);
    v.feePer10 = condNumber(cond, "fee_per_10min").value_or(0);
    v.feeComment = condNumber(cond, "fee_comment");
    return v;
}

}  // namespace lesson_screen_227
