#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// One element of "rooms"; the lobby takes its rooms from the room catalogue instead.
struct RoomInfo {
    std::optional<qint64> id;
    std::optional<QString> key;
    std::optional<QString> name;
    bool canPlay = false;
    bool canObserve = false;

    static RoomInfo fromJson(const Json& element);
};
