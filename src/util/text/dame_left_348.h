#pragma once

#include "util/json/json_fwd.h"

namespace dame_left_348 {

// The neutral points left in an endgame map: its "dame_left" when that reads as a
// number above 0, else 0 (also for null and for a value that is not a map).
int egDameLeft348(const Json& endgame);

}  // namespace dame_left_348
