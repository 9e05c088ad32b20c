#pragma once

#include "util/json/json_fwd.h"

#include <optional>

// Whether a player of a game is connected, and what lateness costs the player; times are
// seconds at the time of the state.
struct PresenceInfo {
    bool disconnected = false;
    int discRemaining = 300;  // left to come back while disconnected
    bool notArrived = false;
    std::optional<int> lateMain;
    double lateMult = 3;  // main time lost per second of lateness
    int lateWait = 0;     // before lateness starts to cost main time

    // None when a numeric key holds something other than a number.
    static std::optional<PresenceInfo> fromJson(const Json& object);
};
