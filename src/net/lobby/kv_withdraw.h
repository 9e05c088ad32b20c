#pragma once

#include "util/json/json_fwd.h"

#include <optional>

// The state of the member's withdrawal from the service ("withdraw_state_ok"); days are
// yyyymmdd numbers.
struct KvWithdraw {
    bool requested = false;
    std::optional<qint64> applied;
    std::optional<qint64> planned;
    bool withdrawn = false;
    std::optional<qint64> withdrawalDate;
    std::optional<qint64> wouldPlan;  // the day a request made now would get
    bool immediate = false;

    static KvWithdraw of(const Json& message);
};
