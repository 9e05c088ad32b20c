#pragma once

#include "util/async/clock.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

class GameSession;
struct GameState;

// What one side's clock shows at a moment.
struct ClockView {
    int mainLeft = 0;      // main seconds left, never negative
    int periodsLeft = 0;   // byo-yomi periods (under "nhk": thinking-time units) left
    bool inByoyomi = false;
    std::optional<int> byoyomiLeft;  // seconds left in the period under way; the running side only
    bool pastFirstPeriod = false;
    bool expired = false;

    friend bool operator==(const ClockView&, const ClockView&) = default;
};

// The clock of the turn under way in one game session. The server keeps the official
// clock and sends each side's time with every state; between two states this clock
// measures how long the side to move has been thinking, frozen while the member's
// screen or the opponent holds it, while the mover is away and while the line is down.
// It ticks every 100 ms, feeds the session's announcements and reports the member's own
// time-out to the server once per turn.
//
// Times are milliseconds of Clock::current().monotonicMs(); the session's screen hooks
// answer on the same scale.
class GameClock {
public:
    static constexpr qint64 kTickMs = 100;

    explicit GameClock(GameSession& session);
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    // Follows a new state: stops outside play, starts a turn when the turn changed or none
    // runs, keeps a relay game's turn in step with the venue, pauses while the mover is
    // away, and runs the tick.
    void drive(const GameState& state, std::optional<int> lastTurn);
    // Stops the tick (the game is gone or the session closes).
    void stop();
    bool ticking() const { return _timer.isActive(); }

    ClockView displayClock(int colour) const;
    // Whole seconds the turn under way has taken, away times included.
    int progressElapsedSec() const;
    // Milliseconds since the turn began, whatever holds it.
    qint64 thinkElapsedMs() const;
    // The member's move went out: the measure stops there until the next turn.
    void markMoveSent(qint64 at);
    // Changes when the clock cells must be redrawn.
    QString clockSecondKey() const;
    // The opponent's clock hold, as the game link posts it.
    void handleHold(const Json& hold);

    // The turn that was running is void; the next state starts a new one.
    void voidTurn() { _turnStartAt.reset(); }
    void clearMoveSent() { _moveSentAt.reset(); }
    // The line is back after an outage that began at `outageStart`.
    void resumeAfterOutage(qint64 outageStart, qint64 now);

    std::optional<qint64> turnStartAt() const { return _turnStartAt; }
    std::optional<qint64> moveSentAt() const { return _moveSentAt; }
    std::optional<int> turnMainLeft() const { return _turnMainLeft; }
    int turnPeriodSec() const { return _turnPeriodSec; }
    int turnUnitSec() const { return _turnUnitSec; }
    bool turnNhk() const { return _turnNhk; }
    bool inByoyomi() const { return _inByoyomi; }
    bool timeoutSent() const { return _timeoutSent; }
    bool byoyomiAnnounced(int colour) const { return colour >= 1 && colour <= 2 && _byoyomiAnnounced[colour]; }
    std::optional<qint64> pauseStart() const { return _pauseStart; }
    std::optional<qint64> remoteHoldStart() const { return _remoteHoldStart; }
    std::optional<qint64> remoteHoldUntil() const { return _remoteHoldUntil; }
    std::optional<int> remoteHoldBy() const { return _remoteHoldBy; }

    // How long an opponent's hold may last: the cap sent (a lenient integer), else 10.5 s
    // for a confirmation and 3.5 s otherwise; at most 30.5 s and 5 s.
    static qint64 remoteHoldCapMs(const Json& cap, bool confirm);
    // The turn's start moved forward by the time since `outageStart`, never past `now`.
    static qint64 advanceTurnStartForOutage(qint64 turnStart, qint64 outageStart, qint64 now);
    // The notice of a relay game's present stage, if any.
    static std::optional<QString> relayNoticeText(const GameState& state);
    static QString relayMainText(const ClockView& view, bool paused);

private:
    void tick();
    void startTurn(const GameState& state, qint64 now);
    // Main time the server gives the mover during a turn (a lesson's ＋10分) counts at
    // once; the turn would otherwise run out on the old time and report a time-out that
    // the server does not have.
    void takeAddedMain(const GameState& state, qint64 now);
    void announceByoyomiOnce(const GameState& state, int mover);
    void clearRemoteHold();
    bool remoteHoldHolds(const GameState& state, qint64 now) const;
    qint64 endPoint(const GameState* state, qint64 now) const;
    qint64 elapsedSec(const GameState* state, qint64 now) const;

    GameSession& _session;
    std::optional<qint64> _turnStartAt;
    std::optional<qint64> _moveSentAt;
    std::optional<int> _turnMainLeft;
    std::optional<int> _moverMainSeen;  // the mover's main seconds in the turn's last state
    int _turnPeriodSec = 0;
    int _turnUnitSec = 0;
    bool _turnNhk = false;
    bool _inByoyomi = false;
    bool _timeoutSent = false;
    bool _byoyomiAnnounced[3] = {false, false, false};  // by colour, for the whole game
    std::optional<qint64> _pauseStart;
    std::optional<qint64> _remoteHoldStart;
    std::optional<qint64> _remoteHoldUntil;
    std::optional<int> _remoteHoldBy;
    Timer _timer;
};
