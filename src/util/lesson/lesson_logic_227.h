#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The lesson service's rows read leniently, money and date texts, and the fixed
// sentences of the lesson screen and of the lobby's lesson room. The slot, reservation
// and price rules of the same module stand in lesson_slot_rules.h, lesson_reserve_texts.h
// and lesson_prices.h.
namespace lesson_logic_227 {

// Numbers of a row, which the service sends as integers or as texts of decimal digits.
// An integer is taken as it is (one beyond 64 bits is no integer); a text is trimmed and
// read as a signed decimal integer; a real, a truth value, a list or a map is no integer
// (30.0 is not 30). `_numOrNull` answers null where `_num` answers 0.
std::optional<qint64> _numOrNull(const Json& row, const char* key);
qint64 _num(const Json& row, const char* key);
// A text that is a signed decimal integer and nothing else (no blanks, no fraction),
// within 64 bits.
std::optional<qint64> lessonDecimal(QStringView text);

// The text of a row's value: a text as it is, a number or truth value in its text form;
// the empty text when missing or null. Cut to the lesson line's text bound.
QString lessonTextOf(const Json& row, const char* key);

// The day of a slot or a reservation: "slot_date" when the row has that key at all,
// else "date" (yyyymmdd).
qint64 slotDateOf(const Json& row);
// Its start time: "slot_time" when present and not null, else "time", else empty.
QString slotTimeOf(const Json& row);

// The days from 1970-01-01 to the day yyyymmdd of the proleptic Gregorian calendar (any
// year a 64-bit date holds); none for a negative date, a month outside 1 to 12 or a day
// its month lacks.
std::optional<qint64> lessonDayNumber(qint64 date);

// "1,500,000円", "-500円", "0円"; "－" for null. Every 64-bit amount is worded.
QString moneyText(std::optional<qint64> amount);
// yyyymmdd as "yyyy-mm-dd" (padded to eight digits, digits beyond the eighth dropped);
// "－" for null or below 1.
QString ymdText(std::optional<qint64> date);
// "1月5日(日)"; "－" for null, 0 or below, or a day that `lessonDayNumber` does not know
// (2月30日 included), so no weekday is ever taken of a day that is not.
QString lessonDayText(std::optional<qint64> date);
// The day of "date" (an integer or a text of one) as `ymdText`, a space, the "time".
QString lessonWhenText(const Json& row);

// A teacher of the lesson service: the role "pro".
bool lessonIsPro(const QString& role);
// "<name> 様", or "<name> 様（指導棋士）" for a teacher.
QString lessonWhoText(const QString& name, bool teacher);
// A teacher's entries of today: "<n>名".
QString lessonTodayCountText(qint64 count);
// "選んでいるもの＝<text>".
QString lessonPickedText(const QString& text);

// The question before a teacher cancels a slot that holds `count` entries.
QString lessonSlotCancelWarn(qint64 count);
// What happens to the entries already made when a slot stops taking new ones.
QString lessonSlotCloseWaitingText(qint64 waiting);
// The question before a teacher closes one slot: four lines.
QString lessonSlotCloseAskBody(qint64 waiting);
// The question before a teacher leaves the room: today's `count` slots stop taking
// entries, what becomes of the `waiting` ones, the roster's columns, and that it cannot
// be undone; four lines.
QString lessonLogoutAskBody(qint64 count, qint64 waiting);

// The lobby's notice line while the office has lesson notices for the member:
// "事務局からのお知らせが<count>件届いております。［〒対局］をお開きください。".
QString lessonTelopNotice(qint64 count);
// The office-notice dialog of the lobby, two lines: "事務局からのお知らせが<count>件届いて
// おります。" and the way to read them.
QString lessonNoticeDialogBody(qint64 count);

}  // namespace lesson_logic_227
