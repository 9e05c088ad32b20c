/*
 * Turns the home record and the roster into what the lesson button shows. The record is optional:
 * without it the readers give 0 or empty text, while the button's figure is left out altogether. A
 * teacher's figure comes from the record alone; for others the roster is asked first and the
 * record's total is the fallback.
 */
#include "util/lobby/lesson_room_rules.h"

#include "util/json/json.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_sums.h"

#include <algorithm>

namespace room_lobby_screen {

bool lobbyLessonButtonEnabled348(std::optional<int> roomId, bool homeHeld)
{
    // An absent room compares unequal to the number, so the button is off there.
    return roomId == kLessonRoomId && homeHeld;
}

qint64 _lessonNum(const std::optional<Json>& home, const char* key)
{
    return home ? lesson_logic_227::_num(*home, key) : 0;
}

QString _lessonStr(const std::optional<Json>& home, const char* key)
{
    return home ? lesson_logic_227::lessonTextOf(*home, key).trimmed() : QString();
}

qint64 _lessonFreeTotal(const QList<LessonPlaces>& roster, const std::optional<Json>& home)
{
    bool reported = false;
    qint64 sum = 0;
    for (const LessonPlaces& member : roster) {
        if (!member.pro || member.free < 0)
            continue;
        // Tells a reported 0 from no report: free counts of 0 and -1 give 0, while a lone -1 falls
        // back to the home's total.
        reported = true;
        sum = lesson_sums::plus(sum, member.free);
    }
    return reported ? sum : _lessonNum(home, "free_total");
}

bool lessonWalkinClosed(const QList<LessonPlaces>& roster)
{
    // Both fields start at -1, so the capacity test keeps a teacher who gave neither from being
    // read as closed.
    return std::any_of(roster.cbegin(), roster.cend(),
                       [](const LessonPlaces& m) { return m.pro && m.capacity >= 0 && m.free < 0; });
}

std::optional<QString> lessonButtonFigure(const QList<LessonPlaces>& roster, const std::optional<Json>& home)
{
    if (!home)
        return std::nullopt;
    if (lesson_logic_227::lessonIsPro(lesson_logic_227::lessonTextOf(*home, "role")))
        return lesson_logic_227::lessonTodayCountText(_lessonNum(home, "today_count"));
    return lesson_handi_235::lessonFreeTotalText(_lessonFreeTotal(roster, home));
}

}  // namespace room_lobby_screen
