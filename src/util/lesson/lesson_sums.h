#pragma once

#include <QtGlobal>

#include <limits>

// Sums of the service's numbers (fees, places, minutes) that saturate at the 64-bit
// bounds instead of overflowing: a wild fee reads as the largest amount, never as a
// negative one.
namespace lesson_sums {

inline qint64 saturated(bool negative)
{
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

inline qint64 plus(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_add_overflow(a, b, &r) ? saturated(b < 0) : r;
}

inline qint64 minus(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_sub_overflow(a, b, &r) ? saturated(b > 0) : r;
}

inline qint64 times(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? saturated((a < 0) != (b < 0)) : r;
}

}  // namespace lesson_sums
