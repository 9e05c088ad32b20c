/*
 * Reads a rank number and its label from one JSON element, falling back to 0 and an empty text.
 */
#include "net/lobby/rank_rung.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

RankRung RankRung::fromJson(const Json& element)
{
    const LobbyFields f(element);
    RankRung r;
    r.rank = f.integerOr("rank", 0);
    r.label = f.textOr("label", {});
    return r;
}
