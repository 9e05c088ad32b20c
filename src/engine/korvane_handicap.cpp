/*
 * Converts a rank difference into stones and komi. Each full step of ranks adds a stone and the
 * remainder is paid in komi; a step is worth 12 points on all sizes, 4 × 3 or 8 × 1.5.
 */
#include "engine/korvane_handicap.h"

#include <algorithm>
#include <cmath>

namespace korvane_handicap {

namespace {

constexpr int maxDiff = 35;
constexpr double evenKomi = 6;

int _board(int size)
{
    return size == 13 || size == 9 ? size : 19;
}

int ranksPerStone(int size)
{
    return _board(size) == 19 ? 4 : 8;
}

double komiPerRank(int size)
{
    return _board(size) == 19 ? 3.0 : 1.5;
}

int held(int d)
{
    return std::clamp(d, 0, maxDiff);
}

QString _komiNumber(double komi)
{
    const double magnitude = std::abs(komi);  // a negative zero prints as 0.0
    const bool halfPoints = std::fmod(magnitude * 2, 1.0) == 0;
    return QString::number(magnitude, 'f', halfPoints ? 1 : 2);
}

}  // namespace

int stonesForRef(int d, int size)
{
    d = held(d);
    return d == 0 ? 0 : 1 + d / ranksPerStone(size);
}

double komiInHandicapRef(int d, int size)
{
    d = held(d);
    // On 19 lines d = 6 gives two stones and a remainder of 2, so komi is 6 - 3 × 2 = 0.
    return evenKomi - komiPerRank(size) * (d % ranksPerStone(size));
}

double komiForStonesRef(int d, int size, int stones)
{
    d = held(d);
    if (d == 0)
        return evenKomi;
    if (stones >= stonesForRef(d, size))
        return komiInHandicapRef(d, size);
    // The first stone covers no ranks, so 0 and 1 count alike. For d = 10 on 19 lines with two
    // stones, 4 ranks are covered and komi is 6 - 3 × 6 = -12.
    const int covered = (std::max(stones, 1) - 1) * ranksPerStone(size);
    return evenKomi - komiPerRank(size) * (d - covered);
}

QString komiDisplay(double komi)
{
    return komi < 0 ? QLatin1Char('-') + _komiNumber(komi) : _komiNumber(komi);
}

}  // namespace korvane_handicap
