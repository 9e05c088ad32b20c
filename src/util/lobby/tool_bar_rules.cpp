/*
 * Answers which commands the tool bar offers. The first functions judge the room and the member
 * type; the last three combine flags of that kind with the current counts of games and boards, so
 * the caller must work the flags out beforehand for the same room.
 */
#include "util/lobby/tool_bar_rules.h"

#include "util/rooms/korvane_rooms.h"

namespace room_lobby_screen {

bool kifuSearchEnabled(const QString& memberType)
{
    return !memberType.isEmpty() && memberType != QLatin1String("free");
}

bool observerToolsEnabled(const QString& memberType, std::optional<int> roomId)
{
    if (!memberType.isEmpty() && memberType != QLatin1String("free"))
        return true;
    // An absent room compares unequal to 1, so it grants nothing here.
    return roomId == 1;
}

bool canObserveHere(std::optional<int> roomId, const QString& memberType)
{
    const KvRoomSpec* room = korvane_rooms::kvRoomById(roomId);
    // No room found and a room without a type list both leave watching open, even for an empty
    // member type.
    if (!room || !room->observeTypes)
        return true;
    return !memberType.isEmpty() && room->observeTypes->contains(memberType);
}

bool isMultiGameRoom(std::optional<int> roomId)
{
    const KvRoomSpec* room = korvane_rooms::kvRoomById(roomId);
    return room && room->multiGame;
}

bool playEnabled(bool away, bool canPlayHere, bool lessonProHere, qsizetype slotsInUse, bool multiGameRoom)
{
    if (away || !canPlayHere || lessonProHere)
        return false;
    // In a multi-game room 3 boards in use allow one more and 4 do not; elsewhere a single one
    // blocks.
    return slotsInUse == 0 || (multiGameRoom && slotsInUse < 4);
}

bool observeEnabled(bool canObserveHere, qsizetype selectedGames, qsizetype watchedGames)
{
    return canObserveHere && (selectedGames > 0 || watchedGames > 0);
}

bool studyEnabled(qsizetype selectedGames, bool away, bool canObserveHere, bool observerTools)
{
    return selectedGames == 1 && !away && canObserveHere && observerTools;
}

}  // namespace room_lobby_screen
