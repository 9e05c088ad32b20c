#pragma once

#include <functional>

// Runs `work` once, queued, after the first paint of any widget of the application, so
// that what the first screen does not show waits until that screen is up. An application
// that never paints never runs it.
void kvAfterFirstPaint(std::function<void()> work);
