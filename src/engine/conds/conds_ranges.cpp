/*
 * Repairs the triples of value, lowest and highest directly in the JSON map, without a board
 * record, so other keys pass through and main times stay in seconds. The same pass runs over the
 * top level and then over each board object, on a copy of the caller's map.
 */
#include "engine/conds/conds_ranges.h"

#include "engine/conds/conds_numbers.h"
#include "util/json/json.h"

#include <array>

namespace setup_screen {
namespace {

struct CondsRangeKeys {
    const char* value;
    const char* lowest;
    const char* highest;
};

constexpr std::array<CondsRangeKeys, 9> condsRangeKeys{{
    {"handi_desired", "handi_min", "handi_max"},
    {"nhk_byoyomi", "nhk_byoyomi_min", "nhk_byoyomi_max"},
    {"think_time", "think_time_min", "think_time_max"},
    {"think_number", "think_number_min", "think_number_max"},
    {"main_time", "main_time_min", "main_time_max"},
    {"byoyomi", "byoyomi_min", "byoyomi_max"},
    {"byoyomi_periods", "byoyomi_periods_min", "byoyomi_periods_max"},
    {"absent_play", "absent_play_min", "absent_play_max"},
    {"absent_eg", "absent_eg_min", "absent_eg_max"},
}};

// Moves an integer bound onto the integer value when it lies on the wrong side
// (`side` -1: a lowest above the value; 1: a highest below it).
void condsPullBound(Json& map, const char* key, const Json& value, int side)
{
    // The test relies on compareIntegers giving exactly -1, 0 or 1. For a value of 30, a lowest of
    // 40 compares as -1 and a highest of 20 as 1, and both become 30. Using find keeps an absent
    // bound from being added.
    const auto it = map.find(key);
    if (it != map.end() && it->is_number_integer() && conds_numbers::compareIntegers(value, *it) == side)
        *it = value;
}

void condsFixTriples(Json& map)
{
    for (const CondsRangeKeys& keys : condsRangeKeys) {
        const auto it = map.find(keys.value);
        if (it == map.end() || !it->is_number_integer())
            continue;
        const Json value = *it;
        condsPullBound(map, keys.lowest, value, -1);
        condsPullBound(map, keys.highest, value, 1);
    }
}

}  // namespace

Json kvFixCondsRanges(const Json& map)
{
    if (!map.is_object())
        return Json::object();
    Json fixed = map;
    condsFixTriples(fixed);
    for (const char* board : {"b19", "b13", "b9"}) {
        const auto it = fixed.find(board);
        if (it != fixed.end() && it->is_object())
            condsFixTriples(*it);
    }
    return fixed;
}

}  // namespace setup_screen
