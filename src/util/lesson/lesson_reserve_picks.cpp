/*
 * Filters reservations and move targets, and answers what the move dialog shows for the chosen
 * slot. The dialog functions find the target by slot id through targetOf, then leave amounts and
 * wording to lessonMoveAmount and the move texts of lesson_logic_227. A missing choice or an id
 * not in the list ends in a neutral answer: nothing, 0 or an empty text.
 */
#include "util/lesson/lesson_reserve_picks.h"

#include "util/json/json.h"
#include "util/lesson/lesson_prices.h"
#include "util/lesson/lesson_screen_rules.h"

namespace lesson_screen_227 {
namespace {

// Returns a pointer into the caller's list, valid only while that list lives unchanged. When ids
// repeat, the first row wins.
const Json* targetOf(const QList<Json>& targets, qint64 slotId)
{
    for (const Json& target : targets)
        if (lessonNum(target, "slot_id") == slotId)
            return &target;
    return nullptr;
}

}  // namespace

QList<Json> lessonReservesOfMonth(const QList<Json>& reservations, qint64 month)
{
    QList<Json> shown;
    for (const Json& row : reservations)
        if (lessonNum(row, "date") / 100 == month)
            shown.append(row);
    return shown;
}

bool lessonCanMoveOrCancel(const std::optional<Json>& reservation)
{
    // The presence test must come first, as the no-show test dereferences the optional.
    if (!reservation || lessonNum(*reservation, "noshow") == 1)
        return false;
    const qint64 status = lessonNum(*reservation, "status");
    return status == 1 || status == 2;
}

QList<Json> lessonMovePicksFor(const Json& reservation, const QList<Json>& targets)
{
    // From here on, only a reservation awaiting payment is filtered; one with another status may
    // go to a dearer slot and pay the difference.
    if (lessonNum(reservation, "status") != 1)
        return targets;
    QList<Json> picks;
    for (const Json& target : targets)
        if (lesson_logic_227::lessonMoveAmount(target, reservation).extra < 1)
            picks.append(target);
    return picks;
}

std::optional<qint64> lessonMoveTargetYm(const QList<Json>& targets, std::optional<qint64> slotId)
{
    if (!slotId)
        return std::nullopt;
    const Json* target = targetOf(targets, *slotId);
    // An unknown slot and a day that reads no number both become 0, so the one test below covers
    // both.
    const qint64 date = target ? lessonNum(*target, "date") : 0;
    return date > 0 ? std::optional<qint64>(date / 100) : std::nullopt;
}

qint64 moveDiff(const QList<Json>& targets, qint64 slotId, const Json& reservation)
{
    const Json* target = targetOf(targets, slotId);
    return target ? lesson_logic_227::lessonMoveAmount(*target, reservation).extra : 0;
}

QString moveDiffText(const QList<Json>& targets, std::optional<qint64> slotId, const Json& reservation)
{
    if (!slotId)
        return QStringLiteral("上の欄から、お振り替え先の指導枠をお選びくださいませ（お選びになると［はい］が押せます）。");
    // An id that no target has gives a difference of 0, and so reads as a move without extra cost.
    return lesson_logic_227::lessonMoveDiffText(moveDiff(targets, *slotId, reservation));
}

QString moveShrinkText(const QList<Json>& targets, std::optional<qint64> slotId, const Json& reservation)
{
    const Json* target = slotId ? targetOf(targets, *slotId) : nullptr;
    if (!target)
        return {};
    return lesson_logic_227::lessonMoveShrinkText(lessonNum(reservation, "minutes"), lessonNum(*target, "minutes"));
}

}  // namespace lesson_screen_227
