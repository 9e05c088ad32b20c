#include "net/game/player_info.h"

#include "net/game/state_fields.h"
#include "util/json/json.h"

PlayerInfo PlayerInfo::fromJson(const Json& object)
{
    bool readable = true;  // no key here is read strictly
    const StateFields s(object, readable);
    PlayerInfo player;
    player.name = s.text("name");
    player.rank = s.lenientInt("rank", 0);
    player.rankLabel = s.text("rank_label");
    return player;
}
