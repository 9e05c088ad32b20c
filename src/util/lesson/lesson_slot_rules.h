#pragma once

#include "util/json/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rules of one lesson slot (a row of "slots" or "move_slots"): its start, its places
// and its state, its minute choices and its texts. The time rules take the present local
// time; screens pass the clock facility's wall time.
namespace lesson_logic_227 {

// The start of a slot is the local wall-clock time of the day of `slotDateOf` and the
// "HH:MM" of `slotTimeOf` (0:00 without a ":" after the first character, 0 for an hour or
// minute that is not a decimal integer). An hour or minute out of range counts on from
// midnight (25:70 is 2:10 the next day). A day below 10000101, beyond the year 9999 or
// that its month lacks has no start: such a slot never ends or closes by time.

// Four hours have passed since the start.
bool slotSpanOver(const Json& slot, const QDateTime& now);
// Less than 30 minutes are left before the start.
bool reserveClosed(const Json& slot, const QDateTime& now);

// Places left: "capacity" minus "used", at least 0.
qint64 slotRemaining(const Json& slot);
qint64 slotDoneCount(const Json& slot);
// A capacity of 1 or more, and every place played.
bool slotIsDone(const Json& slot);
// Entries not yet played: "used" minus "done", at least 0.
qint64 lessonSlotWaiting(const Json& slot);

// 終了, 完了, 満席, 締切 or 受付中 for an open slot (in that order), 終了 and 取消 for
// the others, "－" for an unknown status.
QString slotStatusText(const Json& slot, const QDateTime& now);

// 10, 20, … up to `bound` inclusive, never past a day (lesson_bounds::kMaxMinutes);
// empty for a bound below 10.
QList<qint64> lessonTensUpTo(qint64 bound);
// The times a pupil may choose in the slot: tens of minutes up to its "minutes".
QList<qint64> slotMinuteChoices(const Json& slot);
// A member's default lesson times: tens up to the home's bound (60 when not above 0),
// and 10 alone when that gives nothing.
QList<qint64> condMemberMinutesChoices(qint64 bound);

// "<remaining> / <capacity>".
QString slotRemainText(const Json& slot);
// "<minutes>分", "－" without minutes.
QString slotMinutesText(const Json& slot);
// The fee per 10 minutes as money, "－" without one.
QString slotPer10Text(const Json& slot);
// One slot in a list: day, time, teacher, places left and longest time.
QString lessonSlotLine(const Json& slot);

}  // namespace lesson_logic_227
