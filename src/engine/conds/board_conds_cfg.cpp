/*
 * Reads one board's conditions from JSON into a plain record, writes them back and keeps each
 * value inside its bounds. Reading and writing walk the same key table, so they share keys and
 * units; a second table groups value, lowest and highest for fixRanges. Gaps in the JSON are
 * filled from a fallback record before the ranges are widened. Fitting the handicap to the stone
 * table is a separate step, because it needs the board size.
 */
#include "engine/conds/board_conds_cfg.h"

#include "engine/conds/conds_numbers.h"
#include "engine/korvane_handicap.h"
#include "util/json/json.h"

#include <algorithm>
#include <array>

namespace {

// The member pointer lets one loop reach fields by key. A row marked `minutes` is divided by 60 on
// reading and multiplied by 60 on writing.
struct BoardCondsKey {
    const char* key;
    qint64 BoardCondsCfg::*field;
    bool minutes;  // the key holds seconds
};

// The board key order of a conditions map.
constexpr std::array<BoardCondsKey, 23> boardCondsKeys{{
    {"range", &BoardCondsCfg::range, false},
    {"range_min", &BoardCondsCfg::rangeMin, false},
    {"handi_desired", &BoardCondsCfg::handiDesired, false},
    {"handi_min", &BoardCondsCfg::handiMin, false},
    {"handi_max", &BoardCondsCfg::handiMax, false},
    {"nhk_byoyomi", &BoardCondsCfg::nhkByoyomi, false},
    {"nhk_byoyomi_min", &BoardCondsCfg::nhkByoyomiMin, false},
    {"nhk_byoyomi_max", &BoardCondsCfg::nhkByoyomiMax, false},
    {"think_time", &BoardCondsCfg::thinkTime, false},
    {"think_time_min", &BoardCondsCfg::thinkTimeMin, false},
    {"think_time_max", &BoardCondsCfg::thinkTimeMax, false},
    {"think_number", &BoardCondsCfg::thinkNumber, false},
    {"think_number_min", &BoardCondsCfg::thinkNumberMin, false},
    {"think_number_max", &BoardCondsCfg::thinkNumberMax, false},
    {"main_time", &BoardCondsCfg::mainMinutes, true},
    {"main_time_min", &BoardCondsCfg::mainMinutesMin, true},
    {"main_time_max", &BoardCondsCfg::mainMinutesMax, true},
    {"byoyomi", &BoardCondsCfg::byoyomi, false},
    {"byoyomi_min", &BoardCondsCfg::byoyomiMin, false},
    {"byoyomi_max", &BoardCondsCfg::byoyomiMax, false},
    {"byoyomi_periods", &BoardCondsCfg::byoyomiPeriods, false},
    {"byoyomi_periods_min", &BoardCondsCfg::byoyomiPeriodsMin, false},
    {"byoyomi_periods_max", &BoardCondsCfg::byoyomiPeriodsMax, false},
}};

// A new value with bounds needs a row here as well as its keys above, or fixRanges passes over it.
struct BoardCondsTriple {
    qint64 BoardCondsCfg::*value;
    qint64 BoardCondsCfg::*lowest;
    qint64 BoardCondsCfg::*highest;
};

constexpr std::array<BoardCondsTriple, 7> boardCondsTriples{{
    {&BoardCondsCfg::handiDesired, &BoardCondsCfg::handiMin, &BoardCondsCfg::handiMax},
    {&BoardCondsCfg::nhkByoyomi, &BoardCondsCfg::nhkByoyomiMin, &BoardCondsCfg::nhkByoyomiMax},
    {&BoardCondsCfg::thinkTime, &BoardCondsCfg::thinkTimeMin, &BoardCondsCfg::thinkTimeMax},
    {&BoardCondsCfg::thinkNumber, &BoardCondsCfg::thinkNumberMin, &BoardCondsCfg::thinkNumberMax},
    {&BoardCondsCfg::mainMinutes, &BoardCondsCfg::mainMinutesMin, &BoardCondsCfg::mainMinutesMax},
    {&BoardCondsCfg::byoyomi, &BoardCondsCfg::byoyomiMin, &BoardCondsCfg::byoyomiMax},
    {&BoardCondsCfg::byoyomiPeriods, &BoardCondsCfg::byoyomiPeriodsMin, &BoardCondsCfg::byoyomiPeriodsMax},
}};

}  // namespace

// Here and in def9 each value lies within its bounds, and both byo-yomi highests are 60, so
// withMailByoyomi stays in range on these records.
BoardCondsCfg BoardCondsCfg::def19()
{
    return {.rangeMin = 0, .range = 36,
            .handiDesired = 9, .handiMin = 1, .handiMax = 9,
            .nhkByoyomi = 30, .nhkByoyomiMin = 20, .nhkByoyomiMax = 60,
            .thinkTime = 40, .thinkTimeMin = 30, .thinkTimeMax = 60,
            .thinkNumber = 7, .thinkNumberMin = 3, .thinkNumberMax = 10,
            .mainMinutes = 40, .mainMinutesMin = 20, .mainMinutesMax = 60,
            .byoyomi = 30, .byoyomiMin = 0, .byoyomiMax = 60,
            .byoyomiPeriods = 3, .byoyomiPeriodsMin = 1, .byoyomiPeriodsMax = 5};
}

BoardCondsCfg BoardCondsCfg::def9()
{
    return {.rangeMin = 0, .range = 36,
            .handiDesired = 9, .handiMin = 1, .handiMax = 9,
            .nhkByoyomi = 30, .nhkByoyomiMin = 20, .nhkByoyomiMax = 60,
            .thinkTime = 60, .thinkTimeMin = 30, .thinkTimeMax = 60,
            .thinkNumber = 3, .thinkNumberMin = 1, .thinkNumberMax = 5,
            .mainMinutes = 10, .mainMinutesMin = 5, .mainMinutesMax = 15,
            .byoyomi = 30, .byoyomiMin = 0, .byoyomiMax = 60,
            .byoyomiPeriods = 3, .byoyomiPeriodsMin = 1, .byoyomiPeriodsMax = 5};
}

BoardCondsCfg BoardCondsCfg::fromConds(const Json* board, const BoardCondsCfg& fallback)
{
    if (!board || !board->is_object())
        return fallback;
    BoardCondsCfg read;
    for (const BoardCondsKey& k : boardCondsKeys) {
        const auto it = board->find(k.key);
        // Texts, truth values and nulls count like a missing key, so one bad entry costs only its
        // own field. Seconds lose their remainder below: 90 gives 1 minute, written back as 60.
        const std::optional<qint64> number = it == board->end() ? std::nullopt : conds_numbers::rounded(*it);
        // The fallback's minutes stand for its seconds; going through seconds and back
        // would give the same minutes.
        read.*k.field = !number ? fallback.*k.field : k.minutes ? *number / 60 : *number;
    }
    // The repair waits for the last field, because a value from the map can clash with a fallback
    // bound: main_time 900 gives 15 minutes, and a fallback lowest of 20 drops to 15.
    return read.fixRanges();
}

Json BoardCondsCfg::toBoardConds() const
{
    Json map = Json::object();
    for (const BoardCondsKey& k : boardCondsKeys)
        map[k.key] = k.minutes ? this->*k.field * 60 : this->*k.field;
    return map;
}

BoardCondsCfg& BoardCondsCfg::fitStones(int size)
{
    const qint64 stones = kvStonesForRange(range, size);
    // std::clamp needs an upper bound not below its lower one, here 1, so zero stones must leave
    // first. With 5 stones, 9 within 1 to 9 becomes 5 within 1 to 5.
    if (stones <= 0)
        return *this;
    for (qint64 BoardCondsCfg::*field : {&BoardCondsCfg::handiDesired, &BoardCondsCfg::handiMin,
                                         &BoardCondsCfg::handiMax})
        this->*field = std::clamp<qint64>(this->*field, 1, stones);
    return *this;
}

BoardCondsCfg& BoardCondsCfg::withMailByoyomi()
{
    nhkByoyomi = 60;
    byoyomi = 60;
    return *this;
}

BoardCondsCfg& BoardCondsCfg::fixRanges()
{
    for (const BoardCondsTriple& t : boardCondsTriples) {
        this->*t.lowest = std::min(this->*t.lowest, this->*t.value);
        this->*t.highest = std::max(this->*t.highest, this->*t.value);
    }
    return *this;
}

// Ranges off the table become -1 or 36 before the cast; a bare cast would turn 4294967301 into 5,
// which passes for a real difference.
int kvStonesForRange(qint64 range, int size)
{
    // The table holds every difference within 0 and 35; bring a stored value into int
    // first.
    return korvane_handicap::stonesForRef(int(std::clamp<qint64>(range, -1, 36)), size);
}
