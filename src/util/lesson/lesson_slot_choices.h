#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The choices of a teacher's new-slot dialog.
namespace lesson_screen_227 {

// Today and the 90 calendar days after it, as yyyymmdd. Days are counted on the
// calendar, so a day with a clock change neither repeats a date nor loses one.
QList<qint64> lessonDateChoices(const QDateTime& now);
// "05:00", "05:30", … "23:30".
QStringList lessonTimeChoices();
// The wished text when it is in the list; else the fallback when it is or the list is
// empty; else the list's first.
QString lessonPickDefaultText(const QStringList& list, const std::optional<QString>& wish, const QString& fallback);

}  // namespace lesson_screen_227
