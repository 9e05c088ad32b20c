#pragma once

#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <optional>

// The whole number under `key` of a message or a request's body, held within lo … hi;
// `fallback` when it is missing or no number.
inline qint64 localInt(const Json& body, const char* key, qint64 fallback, qint64 lo, qint64 hi)
{
    const Json* v = kvjson::member(body, key);
    const std::optional<qint64> n = v ? num_read::asIntOrNull(*v) : std::nullopt;
    return n ? std::clamp(*n, lo, hi) : fallback;
}
