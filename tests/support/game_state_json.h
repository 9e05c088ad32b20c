#pragma once

#include "net/game/game_state.h"
#include "util/json/json.h"

#include <QString>

#include <optional>

// A readable state of an empty game of `lines` lines with the fields of `json` (an
// object) laid over it; none when the text is not an object or the state unreadable.
inline std::optional<GameState> stateWithFields(const QString& json, int lines = 9)
{
    Json state = kvjson::parse(json);
    if (!state.is_object())
        return std::nullopt;
    state["board"] = Json::array();
    for (int i = 0; i < lines * lines; ++i)
        state["board"].push_back(0);
    return GameState::fromJson(state);
}
