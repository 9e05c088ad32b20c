#pragma once

#include "util/json/json_fwd.h"

#include <QString>

// A player's or an observer's name and rank in a game state.
struct PlayerInfo {
    QString name;
    int rank = 0;
    QString rankLabel;

    // Reads leniently; never fails.
    static PlayerInfo fromJson(const Json& object);
};
