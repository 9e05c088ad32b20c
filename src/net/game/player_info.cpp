#include "net/game/player_info.h"

#include "net/game/state_fields.h"
#include "util/json/json.h"
#include "util/text/code_points.h"
#include "util/text/text_bounds.h"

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
    // A name and a rank's label are short; a row or a panel's head shows only so much.
    if (key == "name")
        name = code_points::cut(s.text("name"), text_bounds::kNameChars);
    else if (key == "rank")
        rank = s.lenientInt("rank", 0);
    else if (key == "rank_label")
        rankLabel = code_points::cut(s.text("rank_label"), text_bounds::kNameChars);
}
