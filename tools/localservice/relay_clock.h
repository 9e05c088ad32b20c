#pragma once

#include <QtGlobal>

#include <optional>

// The venue's clocks of a recorded game as its recorder enters them: each side's main
// time, the turn under way and the time it has used, a pause, and the stop while a
// result waits for the recorder's confirmation. Times are milliseconds of the program's
// monotonic clock; sides are 1 (black) and 2 (white).
class RelayClock {
public:
    explicit RelayClock(int mainSec);

    // Play starts: the clock of `side` runs.
    void start(int side, qint64 now);
    // Back before the start: full times, nothing runs.
    void reset();
    // The side to move entered its move or pass: its time is taken off its main time and
    // the clock of `next` runs.
    void passTurn(int next, qint64 now);
    // The last move was taken back: the turn is `side`'s again, and the time since that
    // move counts for it.
    void takeBack(int side);
    void pause(qint64 now);
    // The pause ends; its time is not counted.
    void resume(qint64 now);
    // The pause was a mistake: its time counts as the turn's.
    void unpause(qint64 now);
    // The clock stops where it is (a result entered, the end of play); a pause ends.
    void stop(qint64 now);
    // Play goes on after a stop: paused anew, or running with the stopped time counted.
    void goOn(qint64 now, bool paused);

    bool paused() const { return _pauseSince.has_value(); }
    // The main time of `side` left at `now`, never below 0.
    qint64 mainMs(int side, qint64 now) const;
    // The main time of `side` when the turn under way began.
    qint64 turnStartMs(int side) const;
    // The time the side to move has used in its turn.
    qint64 usedMs(qint64 now) const;
    // How long the pause has lasted; none while not paused.
    std::optional<qint64> pausedMs(qint64 now) const;

private:
    qint64 _fullMs;
    qint64 _mainMs[3];
    int _turn = 0;
    qint64 _usedMs = 0;
    std::optional<qint64> _runSince;
    std::optional<qint64> _pauseSince;
    std::optional<qint64> _stoppedAt;
};
