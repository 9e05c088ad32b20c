/*
 * Copies a new pairing, or a game still to be rejoined, from a JSON object into a plain record;
 * neither reading reports failure, so callers must judge the values themselves.
 */
#include "net/lobby/match_info.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

MatchInfo MatchInfo::fromJson(const Json& message)
{
    const LobbyFields f(message);
    MatchInfo m;
    m.game = f.text("game");
    m.yourColor = f.integerOr("your_color", 0);
    m.opponent = f.text("opponent");
    m.opponentName = f.nameOr("opponent_name", {});
    m.eventSeat = f.flag("event_seat");
    m.room = f.optionalInteger("room");
    return m;
}

RejoinInfo RejoinInfo::fromJson(const Json& object)
{
    const LobbyFields f(object);
    RejoinInfo r;
    r.game = f.text("game");
    // Without a colour this is 0, which is no colour to rejoin with.
    r.myColor = f.integerOr("my_color", 0);
    r.opponent = f.textOr("opponent", {});
    return r;
}
