/*
 * Converts replay move maps into the compact arrays the service takes.
 */
#include "util/ai/kv_ai_game_ref.h"

namespace {

Json aiRefValue(const Json& move, const char* key)
{
    const Json* v = kvjson::member(move, key);
    // A missing member becomes JSON null, so each move still has three entries in fixed places.
    return v ? *v : Json();
}

}  // namespace

Json KvAiGameRef::wireMoves() const
{
    Json wire = Json::array();
    for (const Json& move : moves)
        wire.push_back(Json::array({kvjson::fromQString(kvjson::textForm(aiRefValue(move, "color"))),
                                    aiRefValue(move, "x"), aiRefValue(move, "y")}));
    return wire;
}
