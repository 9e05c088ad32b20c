/*
 * Builds the date and time lists of the new-slot dialog and picks the entry a text list starts on.
 * The lists depend only on the constants below and, for dates, on the day of the time passed in.
 */
#include "util/lesson/lesson_slot_choices.h"

namespace lesson_screen_227 {
namespace {

constexpr int kDateChoiceDays = 91;
constexpr int kFirstHour = 5;
constexpr int kLastHour = 23;

}  // namespace

QList<qint64> lessonDateChoices(const QDateTime& now)
{
    QList<qint64> days;
    const QDate today = now.date();
    // An invalid time yields an empty list rather than dates counted from no day.
    if (!today.isValid())
        return days;
    days.reserve(kDateChoiceDays);
    for (int i = 0; i < kDateChoiceDays; ++i) {
        const QDate day = today.addDays(i);
        // 5 January 2025 becomes 20250000 + 100 + 5 = 20250105.
        days.append(qint64(day.year()) * 10000 + day.month() * 100 + day.day());
    }
    return days;
}

QStringList lessonTimeChoices()
{
    QStringList times;
    // Both ends are included: 19 hours with two times each make 38 entries, zero-padded like the
    // "HH:MM" of a slot.
    for (int hour = kFirstHour; hour <= kLastHour; ++hour)
        for (const int minute : {0, 30})
            times.append(QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
    return times;
}

QString lessonPickDefaultText(const QStringList& list, const std::optional<QString>& wish, const QString& fallback)
{
    if (wish && list.contains(*wish))
        return *wish;
    if (list.isEmpty() || list.contains(fallback))
        return fallback;
    return list.first();
}

}  // namespace lesson_screen_227
