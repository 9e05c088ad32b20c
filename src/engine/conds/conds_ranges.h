#pragma once

#include "util/json/json_fwd.h"

// Repairing a conditions map that came from the store or from an edit: every value with
// a lowest and a highest accepted value must lie between them.
namespace setup_screen {

// A copy of the map, in its order, in which each lowest value above its value and each
// highest value below it is moved onto the value, at the top and inside "b19", "b13"
// and "b9" (the handicap, the five time values and the two absences). Only integers take
// part; keys that are missing or hold other kinds, the opponent range, the interval and
// the texts pass unchanged. A value that is not an object gives an empty map.
Json kvFixCondsRanges(const Json& map);

}  // namespace setup_screen
