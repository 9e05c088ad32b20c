#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// What the reservations tab lists and offers: the reservations of a month, whether one
// may move, the slots a move may go to, what the move costs and the month it lands in.
namespace lesson_screen_227 {

// The reservations whose day ("date", 0 when it reads no number) lies in the month yyyymm,
// in their order.
QList<Json> lessonReservesOfMonth(const QList<Json>& reservations, qint64 month);
// Present, not a no-show, and awaiting payment or booked (status 1 or 2).
bool lessonCanMoveOrCancel(const std::optional<Json>& reservation);
// The targets a reservation may move to: all of them, but for one awaiting payment
// (status 1) only those that cost nothing extra.
QList<Json> lessonMovePicksFor(const Json& reservation, const QList<Json>& targets);
// The month yyyymm of the target with that slot id when its day is above 0.
std::optional<qint64> lessonMoveTargetYm(const QList<Json>& targets, std::optional<qint64> slotId);

// The extra fee of a move to the target with that slot id; 0 when no target has it.
qint64 moveDiff(const QList<Json>& targets, qint64 slotId, const Json& reservation);
// The move dialog's fee line: the prompt before a target is chosen, else what it costs.
QString moveDiffText(const QList<Json>& targets, std::optional<qint64> slotId, const Json& reservation);
// The move dialog's shorter-time line; empty before a target is chosen or when the target
// keeps the booked time.
QString moveShrinkText(const QList<Json>& targets, std::optional<qint64> slotId, const Json& reservation);

}  // namespace lesson_screen_227
