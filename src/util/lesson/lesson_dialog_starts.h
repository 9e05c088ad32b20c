#pragma once

#include "util/json/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The values the reservation dialog and the teacher's new-slot dialog open with. A dialog
// keeps them as its own from then on, whatever a reload does to the lists meanwhile.
namespace lesson_screen_227 {

struct LessonReserveValues {
    QList<qint64> minuteChoices;
    bool commentOffered = false;
    qint64 minutes = 0;
    bool withComment = false;
    bool handiAllowed = false;
    bool handiChosen = false;
    qint64 stones = 1;
    qint64 feeBase = 0;
    qint64 feePer10 = 0;
    std::optional<qint64> feeComment;

    // The price of what is chosen.
    qint64 total() const;
    // The stones stored after a booking: the chosen ones, else 0.
    int storedStones() const;
};

// The reservation dialog's start for `slot`: the minutes and the comment from the saved
// conditions, else the newest reservation, else the longest time and no comment; the
// reduction from the conditions, else from what `loadStored` finds in the store (asked
// only then).
LessonReserveValues lessonReserveStart(const Json& slot, const std::optional<Json>& cond,
                                       const QList<Json>& reservations,
                                       const std::function<std::optional<qint64>()>& loadStored);

struct LessonSlotAddValues {
    QList<qint64> dateChoices;
    QStringList timeChoices;
    QList<qint64> minuteChoices;
    qint64 date = 0;
    QString time;
    qint64 capacity = 1;
    qint64 minutes = 0;
    bool handiOk = false;
    qint64 feeBase = 0;
    qint64 feePer10 = 0;
    std::optional<qint64> feeComment;
};

// The new-slot dialog's start: today, the newest slot's time when it is a choice (else
// "05:00"), boards and minutes from the conditions, else the newest slot, else 1 and 30;
// the fees and the reduction from the conditions.
LessonSlotAddValues lessonSlotAddStart(const QDateTime& now, const std::optional<Json>& cond,
                                       const QList<Json>& slotRows, const QList<qint64>& minutesList);

}  // namespace lesson_screen_227
