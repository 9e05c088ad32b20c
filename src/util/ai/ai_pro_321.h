#pragma once

#include "util/json/json_fwd.h"

#include <QtGlobal>

#include <optional>

// The joint AI jobs of a study room, as the review screen counts them.
namespace ai_pro_321 {

struct KvAiProSummary {
    // Jobs "queued", "preparing" or "running".
    int running = 0;
    // The highest numeric "id" among the jobs "done"; none when there is none.
    std::optional<qint64> newestDoneId;
    friend bool operator==(const KvAiProSummary&, const KvAiProSummary&) = default;
};

// The summary of a job list (the "jobs" of the room's "ai_pro" event). Anything but a
// list counts as empty; entries that are not objects are passed over; an id that is not a
// number (a text "9" included) counts as none.
KvAiProSummary kvAiProSummary(const Json& jobs);

}  // namespace ai_pro_321
