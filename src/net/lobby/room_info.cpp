/*
 * Reads one room element, keeping id, key and name optional so that a missing one differs from
 * zero or empty text.
 */
#include "net/lobby/room_info.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

RoomInfo RoomInfo::fromJson(const Json& element)
{
    const LobbyFields f(element);
    RoomInfo r;
    r.id = f.optionalInteger("id");
    r.key = f.optionalText("key");
    r.name = f.optionalText("name");
    r.canPlay = f.flag("can_play");
    r.canObserve = f.flag("can_observe");
    return r;
}
