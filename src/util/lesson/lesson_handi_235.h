#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// Refunds, on-the-spot (walk-in) applications in the lobby's lesson room, the application
// maps the lobby sends with its challenge, and whether a teacher accepts a reduced
// handicap.
namespace lesson_handi_235 {

// The row's number by the walk-in rule: an integer as it is, a real truncated toward zero
// (both saturating at the 64-bit bounds), a text trimmed and read as a decimal integer;
// 0 for anything else.
qint64 _n(const Json& row, const char* key);

// The reservation exists, the teacher cancelled its slot ("slot_status" 3) and it is
// pending, booked or under review ("status" 1, 2 or 11).
bool lessonCanRefund(const std::optional<Json>& reservation);
// "<amount>をお返しいたします。よろしゅうございますか。"
QString lessonRefundAsk(std::optional<qint64> amount);

// The member's reservation that serves an application to the teacher today: the first
// row, in list order, that is pending or booked, with that teacher, dated today, in a
// slot not cancelled, and neither a no-show nor held.
std::optional<Json> lessonMyReserveWith(const QList<Json>& reservations, qint64 teacherId, qint64 today);
// The teacher's open slot for an application on the spot: today's when there is one,
// else the latest (the first of equals in list order); none without an open slot.
std::optional<Json> lessonSlotForWalkin(const QList<Json>& slotRows, qint64 teacherId, qint64 today);
// 10, 20, … up to the slot's "minutes" (never past a day); empty without a slot.
QList<qint64> lessonWalkinMinutes(const std::optional<Json>& slot);
// The time offered first: 0 without choices; the longest without a preference (or one
// below 1); else the longest choice not above the preference, or the first when all are.
qint64 lessonWalkinDefaultMinutes(const QList<qint64>& choices, std::optional<qint64> preferred);

// {"kind": "reserve", "reserve_id"}, with "date" when above 0 and "time" when not empty.
Json lessonApplyOfReserve(qint64 reserveId, qint64 date, const QString& time);
// {"kind": "walkin", "minutes", "with_comment"}.
Json lessonApplyOfWalkin(qint64 minutes, bool withComment);
// "空き<n>".
QString lessonFreeTotalText(qint64 count);

// "handi_down_ok" as the service sends it: a truth value as it is, an integer when it is
// 1, a text when it reads "1" once trimmed.
bool slotHandiDownOk(const Json& slot);

}  // namespace lesson_handi_235
