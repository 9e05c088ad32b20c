#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The lobby's lesson room (room 6) on plain values: the home record's readers, the free
// places of the room, and what the sub row shows of the lesson screen's button.
namespace room_lobby_screen {

inline constexpr int kLessonRoomId = 6;

// A roster member's lesson places: a teacher's "capacity" and "free", -1 when not given.
struct LessonPlaces {
    bool pro = false;
    qint64 capacity = -1;
    qint64 free = -1;
};

// The lesson button opens the lesson screen only in room 6 with a home held.
bool lobbyLessonButtonEnabled348(std::optional<int> roomId, bool homeHeld);

// A home value as a whole number: an integer, or its trimmed text read as one; else 0
// (also without a home).
qint64 _lessonNum(const std::optional<Json>& home, const char* key);
// A home value's text, trimmed; empty when missing or without a home.
QString _lessonStr(const std::optional<Json>& home, const char* key);

// The room's free places: the sum of "free" over the roster's teachers that report 0 or
// more (a sum of 0 counts), else the home's "free_total". Never wraps.
qint64 _lessonFreeTotal(const QList<LessonPlaces>& roster, const std::optional<Json>& home);
// Some teacher of the roster closed the day's slot: a capacity of 0 or more with a
// negative free count.
bool lessonWalkinClosed(const QList<LessonPlaces>& roster);

// The figure beside the lesson button: a teacher's today's pupils ("3名"), a member's
// free places ("空き2"); none without a home.
std::optional<QString> lessonButtonFigure(const QList<LessonPlaces>& roster, const std::optional<Json>& home);

}  // namespace room_lobby_screen
