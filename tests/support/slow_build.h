#pragma once

// Time bounds of tests that time real work: a build with the address and undefined-behaviour
// sanitizers runs the same code several times slower, so its bounds stretch by this factor.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowBuildFactor = 8;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif
