#include "util/text/dame_left_348.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <climits>

namespace dame_left_348 {

int egDameLeft348(const Json& endgame)
{
    const Json* dame = kvjson::member(endgame, "dame_left");
    const qint64 count = dame ? num_read::asIntOr(*dame, 0) : 0;
    // No board holds more points than an int counts; a wild value saturates.
    return count < 1 ? 0 : int(std::min<qint64>(count, INT_MAX));
}

}  // namespace dame_left_348
