/*
 * Picks the acting sides, with a list set by setActors() going first, and writes the reason into
 * an agreed result.
 */
#include "localservice/relay_endgame.h"

QList<int> RelayEndgame::actors(const EndgameTable& table, bool negotiating) const
{
    if (_actorsSet)
        return *_actorsSet;
    return negotiating ? table.actors() : QList<int>{1, 2};
}

Json RelayEndgame::agreed(const Json& result)
{
    Json out = result.is_object() ? result : Json::object();
    out["reason"] = "双方合意";
    return out;
}
