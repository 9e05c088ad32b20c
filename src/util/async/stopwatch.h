#pragma once

#include <QtGlobal>

#include <optional>

// Elapsed time on the program's monotonic clock, as a stopwatch counts it: it runs from
// start() to stop(), keeps what it counted while stopped, and reset() drops the count
// (a running stopwatch goes on from 0).
class Stopwatch {
public:
    void start();
    void stop();
    void reset();
    bool isRunning() const { return _startedAt.has_value(); }
    qint64 elapsedMs() const;

private:
    qint64 _kept = 0;
    std::optional<qint64> _startedAt;
};
