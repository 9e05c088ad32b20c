/*
 * Turns the JSON object of a login reply into an ApiUser. The checks that can refuse the reply
 * come first; once they have passed, nothing in the remaining fields fails the login.
 */
#include "net/api/api_user.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

namespace {

// The whole part of a JSON number; a number written as text does not count.
std::optional<qint64> wholeNumberOrNone(const Json& map, const char* key)
{
    const Json* v = kvjson::member(map, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return num_read::asIntOrNull(*v);
}

// Only a JSON true counts: a 1, a text "true" or a missing key reads as false.
bool isTrue(const Json& map, const char* key)
{
    const Json* v = kvjson::member(map, key);
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

std::optional<ApiUser> ApiUser::fromJson(const Json& map)
{
    const Json* name = kvjson::member(map, "name");
    if (!name || !name->is_string())
        return std::nullopt;
    // These three are checked but not kept. A missing key passes, while a "slot" sent as the text
    // "3" refuses the whole login.
    for (const char* key : {"player_id", "tuser_id", "slot"}) {
        const Json* v = kvjson::member(map, key);
        if (v && !v->is_number())
            return std::nullopt;
    }

    ApiUser user;
    const Json* id = kvjson::member(map, "id");
    user.id = id ? num_read::asIntOr(*id, 0) : 0;
    user.name = kvjson::textForm(*name);
    user.memberType = kvjson::textOrNone(map, "member_type");
    user.nickname = kvjson::textOrNone(map, "nickname");
    user.wsToken = kvjson::textOrNone(map, "ws_token");
    user.mustChangePassword = isTrue(map, "must_change_password");
    // Anything but an object here leaves all four desktop fields at none.
    if (const Json* desktop = kvjson::member(map, "desktop"); desktop && desktop->is_object()) {
        user.desktopLatest = wholeNumberOrNone(*desktop, "latest");
        user.desktopMin = wholeNumberOrNone(*desktop, "min");
        // A null reads as absent: its text form "null" is no text to show the member.
        user.desktopNotice = kvjson::textOrNone(*desktop, "notice");
        user.desktopBlock = kvjson::textOrNone(*desktop, "block");
    }
    user.mustDeclareRank = isTrue(map, "must_declare_rank");
    const Json* choices = kvjson::member(map, "declare_rank_choices");
    // A missing list goes on as a null Json, which is no array and so gives no choices.
    user.declareRankChoices = declare_rank_323::kvRankChoicesFrom(choices ? *choices : Json());
    return user;
}
