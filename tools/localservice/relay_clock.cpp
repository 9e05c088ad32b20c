/*
 * Keeps a turn's time as a stored part, _usedMs, plus the span since _runSince while the clock
 * runs. Pausing or stopping folds that span into the stored part. Main time is reduced only when
 * the turn passes; until then mainMs() works out what is left.
 */
#include "localservice/relay_clock.h"

#include <algorithm>

// Widened before multiplying, so long times do not overflow; a negative time counts as 0.
RelayClock::RelayClock(int mainSec) : _fullMs(qint64(std::max(0, mainSec)) * 1000)
{
    reset();
}

void RelayClock::reset()
{
    // Index 0 is no side, which lets sides 1 and 2 index directly.
    _mainMs[0] = 0;
    _mainMs[1] = _mainMs[2] = _fullMs;
    _turn = 0;
    _usedMs = 0;
    _runSince.reset();
    _pauseSince.reset();
    _stoppedAt.reset();
}

void RelayClock::start(int side, qint64 now)
{
    _turn = side;
    _usedMs = 0;
    _runSince = now;
    _stoppedAt.reset();
}

void RelayClock::passTurn(int next, qint64 now)
{
    // With 600000 ms left and 15000 used, 585000 remain. Before start() there is no side to
    // charge.
    if (_turn == 1 || _turn == 2)
        _mainMs[_turn] = std::max<qint64>(0, _mainMs[_turn] - usedMs(now));
    _turn = next;
    _usedMs = 0;
    _runSince = now;
}

void RelayClock::takeBack(int side)
{
    _turn = side;
}

void RelayClock::pause(qint64 now)
{
    _usedMs = usedMs(now);
    _runSince.reset();
    _pauseSince = now;
}

void RelayClock::resume(qint64 now)
{
    _pauseSince.reset();
    _runSince = now;
}

void RelayClock::unpause(qint64 now)
{
    _usedMs += now - _pauseSince.value_or(now);
    _pauseSince.reset();
    _runSince = now;
}

void RelayClock::stop(qint64 now)
{
    _usedMs = usedMs(now);
    _runSince.reset();
    _pauseSince.reset();
    _stoppedAt = now;
}

void RelayClock::goOn(qint64 now, bool paused)
{
    // Running on counts from the moment of the stop: stopped at 50000 and resumed at 58000 adds
    // 8000 to the turn.
    if (paused)
        _pauseSince = now;
    else
        _runSince = _stoppedAt.value_or(now);
    _stoppedAt.reset();
}

qint64 RelayClock::mainMs(int side, qint64 now) const
{
    if (side != 1 && side != 2)
        return 0;
    return std::max<qint64>(0, _mainMs[side] - (side == _turn ? usedMs(now) : 0));
}

qint64 RelayClock::turnStartMs(int side) const
{
    return side == 1 || side == 2 ? _mainMs[side] : 0;
}

qint64 RelayClock::usedMs(qint64 now) const
{
    return _usedMs + (_runSince ? std::max<qint64>(0, now - *_runSince) : 0);
}

std::optional<qint64> RelayClock::pausedMs(qint64 now) const
{
    if (!_pauseSince)
        return std::nullopt;
    return std::max<qint64>(0, now - *_pauseSince);
}
