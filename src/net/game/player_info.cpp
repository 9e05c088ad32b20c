#include "net/game/player_info.h"

#include "net/game/state_fields.h"
#include "util/json/json.h"

PlayerInfo PlayerInfo::fromJson(const Json& object)
{
    PlayerInfo player;
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            player.take(it.key(), it.value());
    return player;
}

void PlayerInfo::take(std::string_view key, const Json& value)
{
    bool readable = true;  // no key here is read strictly
    const StateFields s(key, value, readable);
    if (key == "name")
        name = s.text("name");
    else if (key == "rank")
        rank = s.lenientInt("rank", 0);
    else if (key == "rank_label")
        rankLabel = s.text("rank_label");
}
