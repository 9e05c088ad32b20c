/*
 * Fills a presence record through one StateFields reader.
 */
#include "net/game/presence_info.h"

#include "net/game/state_fields.h"
#include "util/json/json.h"

std::optional<PresenceInfo> PresenceInfo::fromJson(const Json& object)
{
    bool readable = true;
    const StateFields s(object, readable);
    PresenceInfo presence;
    presence.disconnected = s.flag("disconnected");
    presence.discRemaining = s.number("disc_remaining", 300);
    presence.notArrived = s.flag("not_arrived");
    presence.lateMain = s.numberOrNone("late_main");
    presence.lateMult = s.realOrNone("late_mult").value_or(3);
    presence.lateWait = s.number("late_wait", 0);
    // Judged after the last read, so a bad number anywhere rejects the whole record instead of
    // leaving a default in its place.
    if (!readable)
        return std::nullopt;
    return presence;
}
