/*
 * Refuses a missing or unexpected value first, then sets the member's colour against the
 * teacher's: 1 against "black", 2 against "white".
 */
#include "util/lesson/lesson_clock_254.h"

namespace lesson_clock_254 {

bool lessonExtendVisible(const std::optional<QString>& teacherColour, int myColour, const QString& status)
{
    if (status != u"playing" || !teacherColour || teacherColour->isEmpty())
        return false;
    if (myColour == 1)
        return *teacherColour != u"black";
    if (myColour == 2)
        return *teacherColour != u"white";
    return false;
}

}  // namespace lesson_clock_254
