/*
 * Reads a login answer into the token and the member's details, leaving a missing member type
 * unset rather than empty.
 */
#include "net/lobby/t_user_identity.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

TUserIdentity TUserIdentity::fromJson(const Json& message)
{
    const LobbyFields f(message);
    TUserIdentity t;
    t.token = f.textOr("token", {});
    t.nickname = f.textOr("nickname", {});
    t.memberType = f.optionalText("member_type");
    t.mustChangePassword = f.flag("must_change_password");
    return t;
}
