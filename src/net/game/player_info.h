#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <string_view>

// A player's or an observer's name and rank in a game state.
struct PlayerInfo {
    QString name;
    int rank = 0;
    QString rankLabel;

    // Reads leniently; never fails.
    static PlayerInfo fromJson(const Json& object);
    // Reads one member, for readers that take an object's members as they come; a key
    // met twice counts the last time.
    void take(std::string_view key, const Json& value);
};
