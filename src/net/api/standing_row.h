#pragma once

#include "util/json/json_fwd.h"

#include <QtGlobal>

// One row of the standings table of the general API.
struct StandingRow {
    qint64 userId = 0;
    qint64 wins = 0;
    qint64 losses = 0;
    qint64 draws = 0;

    // Each number read leniently, 0 when missing or unreadable; never fails.
    static StandingRow fromJson(const Json& item);

    friend bool operator==(const StandingRow&, const StandingRow&) = default;
};
