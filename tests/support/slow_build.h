#pragma once

#include <ctime>

// Time bounds of tests that time real work: a build with the address and undefined-behaviour
// sanitizers runs the same code several times slower, and an unoptimised (Debug) build
// three to four times slower, so their bounds stretch by this factor.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowBuildFactor = 8;
#elif !defined(__OPTIMIZE__)
inline constexpr int kSlowBuildFactor = 4;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif

// The calling thread's processor time in milliseconds. Work is timed on it rather than on the
// wall clock, so time the thread spends waiting for a processor does not count; a busy
// machine still stretches it, so a bound is a multiple of a yardstick (support/yardstick.h).
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}
