#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

// The processor time of the calling thread, in nanoseconds: what the benchmarks quote
// against their goals, since other programs on a busy machine do not inflate it.
inline qint64 benchThreadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline double benchMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value a quarter (q 0.25) or three quarters (q 0.75) of the way up, between neighbours.
inline double benchQuantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const std::size_t below = std::size_t(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

// The growth order between two sizes: 1 for linear, 2 for quadratic.
inline double benchOrder(double costA, double sizeA, double costB, double sizeB)
{
    return std::log(costB / costA) / std::log(sizeB / sizeA);
}
