/*
 * Adds up separate runs: _kept holds the finished ones, _startedAt the beginning of the current
 * one.
 */
#include "util/async/stopwatch.h"

#include "util/async/clock.h"

void Stopwatch::start()
{
    if (!_startedAt)
        _startedAt = Clock::current().monotonicMs();
}

void Stopwatch::stop()
{
    // Must come before the reset, since elapsedMs() counts the current run from _startedAt.
    _kept = elapsedMs();
    _startedAt.reset();
}

void Stopwatch::reset()
{
    _kept = 0;
    if (_startedAt)
        _startedAt = Clock::current().monotonicMs();
}

qint64 Stopwatch::elapsedMs() const
{
    return _kept + (_startedAt ? Clock::current().monotonicMs() - *_startedAt : 0);
}
