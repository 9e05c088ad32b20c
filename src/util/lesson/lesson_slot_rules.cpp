/*
 * Works out a slot's times, places and state from its row, and the choices and texts shown for it.
 * slotStartSecs and slotLocalSecs bring the start and the present onto one scale of seconds, which
 * slotSpanOver, reserveClosed and slotStatusText compare. Places come from "capacity", "used" and
 * "done", where a missing number counts as 0. The minute lists share lessonTensUpTo. Nothing is
 * kept between calls.
 */
#include "util/lesson/lesson_slot_rules.h"

#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_sums.h"

#include <algorithm>

namespace lesson_logic_227 {
namespace {

constexpr qint64 kSlotSpanSecs = 4 * 3600;
constexpr qint64 kReserveCloseSecs = 30 * 60;
// An hour or minute this far out is a broken text, not a time; bounded so that the
// seconds after midnight never overflow.
constexpr qint64 kSlotClockBound = 1'000'000;

// The hour or the minute of a start time text: 0 unless a decimal integer.
qint64 slotClockPart(QStringView text)
{
    // At the bound, hour and minute together make 61,000,000 minutes or 3.66 billion seconds, far
    // within 64 bits.
    return std::clamp(lessonDecimal(text).value_or(0), -kSlotClockBound, kSlotClockBound);
}

// Local wall-clock seconds since 1970-01-01 0:00. Both sides of every comparison are on
// this scale, so no time zone is looked up for each of a month's slots. An invalid time
// (or one before the year 0) has none, and then no time rule applies.
std::optional<qint64> slotLocalSecs(const QDateTime& now)
{
    const QDate day = now.date();
    const std::optional<qint64> days =
        now.isValid() && day.year() > 0 ? lessonDayNumber(qint64(day.year()) * 10000 + day.month() * 100 + day.day())
                                        : std::nullopt;
    if (!days)
        return std::nullopt;
    // The division drops milliseconds, so 9:30:00.999 still counts as 9:30:00 in the comparisons.
    return *days * 86400 + now.time().msecsSinceStartOfDay() / 1000;
}

std::optional<qint64> slotStartSecs(const Json& slot)
{
    const qint64 date = slotDateOf(slot);
    // The range is tested first, so a date without exactly eight digits never reaches the calendar
    // check.
    const std::optional<qint64> day = date >= 10000101 && date / 10000 <= 9999 ? lessonDayNumber(date) : std::nullopt;
    if (!day)
        return std::nullopt;
    const QString time = slotTimeOf(slot);
    const qsizetype colon = time.indexOf(u':');
    qint64 minutes = 0;
    // "9:30" gives 9 × 60 + 30 = 570 minutes. With no colon, or one in first place as in ":30",
    // the slot starts at midnight.
    if (colon >= 1)
        minutes = slotClockPart(QStringView(time).left(colon)) * 60 + slotClockPart(QStringView(time).mid(colon + 1));
    return *day * 86400 + minutes * 60;
}

}  // namespace

bool slotSpanOver(const Json& slot, const QDateTime& now)
{
    const std::optional<qint64> start = slotStartSecs(slot);
    const std::optional<qint64> at = slotLocalSecs(now);
    // The end itself counts as over: a 10:00 slot is over from 14:00:00. If either time is unknown
    // the answer is false, so the slot is not held to be over.
    return start && at && *at >= *start + kSlotSpanSecs;
}

bool reserveClosed(const Json& slot, const QDateTime& now)
{
    const std::optional<qint64> start = slotStartSecs(slot);
    const std::optional<qint64> at = slotLocalSecs(now);
    // The comparison is strict: for a 10:00 slot, 9:30:00 is still in time and 9:30:01 is closed.
    // It stays true after the start.
    return start && at && *at > *start - kReserveCloseSecs;
}

qint64 slotRemaining(const Json& slot)
{
    return std::max<qint64>(0, lesson_sums::minus(_num(slot, "capacity"), _num(slot, "used")));
}

qint64 slotDoneCount(const Json& slot)
{
    return _num(slot, "done");
}

bool slotIsDone(const Json& slot)
{
    const qint64 capacity = _num(slot, "capacity");
    // Without the capacity test, a row lacking both numbers would count as done, since 0 >= 0.
    return capacity >= 1 && slotDoneCount(slot) >= capacity;
}

qint64 lessonSlotWaiting(const Json& slot)
{
    return std::max<qint64>(0, lesson_sums::minus(_num(slot, "used"), slotDoneCount(slot)));
}

QString slotStatusText(const Json& slot, const QDateTime& now)
{
    switch (_num(slot, "status")) {
    case 1: {
        // The start is worked out once for both time rules.
        const std::optional<qint64> start = slotStartSecs(slot);
        const std::optional<qint64> at = slotLocalSecs(now);
        const bool timed = start && at;
        // The order decides which text wins. A slot past its span reads 終了 even when full, and a
        // full one reads 満席 or 完了 even in the last 30 minutes, so 締切 appears only while places are
        // left.
        if (timed && *at >= *start + kSlotSpanSecs)
            return QStringLiteral("終了");
        if (slotRemaining(slot) < 1)
            return slotIsDone(slot) ? QStringLiteral("完了") : QStringLiteral("満席");
        if (timed && *at > *start - kReserveCloseSecs)
            return QStringLiteral("締切");
        return QStringLiteral("受付中");
    }
    case 2:
        return QStringLiteral("終了");
    case 3:
        return QStringLiteral("取消");
    default:
        return QStringLiteral("－");
    }
}

QList<qint64> lessonTensUpTo(qint64 bound)
{
    QList<qint64> choices;
    // Capping the bound before the loop also keeps a huge "minutes" from the service from building
    // an endless list. A bound of 35 gives 10, 20, 30.
    const qint64 last = std::min(bound, lesson_bounds::kMaxMinutes);
    for (qint64 m = 10; m <= last; m += 10)
        choices.append(m);
    return choices;
}

QList<qint64> slotMinuteChoices(const Json& slot)
{
    return lessonTensUpTo(_numOrNull(slot, "minutes").value_or(0));
}

QList<qint64> condMemberMinutesChoices(qint64 bound)
{
    // A bound of 0 is replaced by 60 and gives 10 to 60, while a bound of 5 is kept, gives nothing
    // and so ends at 10 alone.
    const QList<qint64> choices = lessonTensUpTo(bound > 0 ? bound : 60);
    return choices.isEmpty() ? QList<qint64>{10} : choices;
}

QString slotRemainText(const Json& slot)
{
    return QString::number(slotRemaining(slot)) + QStringLiteral(" / ") + QString::number(_num(slot, "capacity"));
}

QString slotMinutesText(const Json& slot)
{
    const std::optional<qint64> minutes = _numOrNull(slot, "minutes");
    // A "minutes" of 0 is still a number and reads "0分"; only a missing or unreadable one gives
    // "－".
    return minutes ? QString::number(*minutes) + QStringLiteral("分") : QStringLiteral("－");
}

QString slotPer10Text(const Json& slot)
{
    return moneyText(_numOrNull(slot, "fee_per_10min"));
}

QString lessonSlotLine(const Json& slot)
{
    const Json* date = kvjson::member(slot, "date");
    // Only a JSON integer under "date" is worded as a day; a date sent as a text shows "－" here,
    // although _numOrNull could read it.
    const QString day = date && date->is_number_integer() ? lessonDayText(_numOrNull(slot, "date")) : QStringLiteral("－");
    return day + u' ' + lessonTextOf(slot, "time") + QStringLiteral("　") + lessonTextOf(slot, "pro_name")
        + QStringLiteral("　残り ") + slotRemainText(slot) + QStringLiteral("　最大") + slotMinutesText(slot);
}

}  // namespace lesson_logic_227
