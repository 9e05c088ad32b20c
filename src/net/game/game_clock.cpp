/*
 * Measures the turn under way and turns the seconds used into main time, byo-yomi periods,
 * announcements and the member's time-out report. Each state passes through drive, which sets the
 * turn's start and figures and keeps a periodic tick running; the tick announces, and displayClock
 * does the same sums for the screen. Both rest on elapsedSec, which measures from the turn's start
 * to the moment endPoint picks: the present, or an earlier one while something holds the clock.
 * Outages and a mover's absence are made good by moving the start forward, so the start is not the
 * true time the turn began.
 */
#include "net/game/game_clock.h"

#include "messages/session_msg.h"
#include "net/game/game_session.h"
#include "net/game/game_state.h"
#include "net/game/realtime_client.h"
#include "net/sound/announce_service.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMaxThinkMs = 86'400'000;
constexpr qint64 kConfirmHoldMs = 10'500;
constexpr qint64 kHoldMs = 3'500;
constexpr qint64 kConfirmHoldCapMs = 30'500;
constexpr qint64 kHoldCapMs = 5'000;

qint64 clockNow()
{
    return Clock::current().monotonicMs();
}

// Sums are made in 64 bits and cut to the int range here, so a huge value sticks at the limit
// instead of wrapping round.
int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The side to move: black unless the turn is 2.
int moverOf(const GameState& state)
{
    return state.turn == 2 ? 2 : 1;
}

int mainOf(const GameState& state, int colour)
{
    return colour == 2 ? state.whiteMain : state.blackMain;
}

int periodsOf(const GameState& state, int colour)
{
    return colour == 2 ? state.whitePeriods : state.blackPeriods;
}

bool unlimitedOf(const GameState& state, int colour)
{
    return colour == 2 ? state.whiteUnlimited : state.blackUnlimited;
}

// A side without presence information counts as present; late waiting counts as away whatever the
// presence says.
bool moverAway(const GameState& state)
{
    const std::optional<PresenceInfo>& presence = moverOf(state) == 2 ? state.whitePresence : state.blackPresence;
    return state.lateWaiting || (presence && (presence->disconnected || presence->notArrived));
}

// Byo-yomi seconds `used` split into the periods used up and the seconds left in the one
// under way: the first period lasts `period` seconds, each later one `unit`.
struct ByoyomiSplit {
    qint64 used = 0;
    qint64 secondsLeft = 0;
};

// With a first period of 30 s, later ones of 10 s and 45 s used, (45 - 30) / 10 + 1 = 2 periods
// are gone and 10 - 5 = 5 s are left. At exactly 30 s used, one period is gone and the next shows
// its full 10 s.
ByoyomiSplit splitByoyomi(qint64 used, qint64 period, qint64 unit)
{
    // Keeps the division and remainder below from dividing by zero.
    unit = std::max<qint64>(unit, 1);
    if (used <= 0)
        return {0, period};
    if (used < period)
        return {0, period - used};
    return {(used - period) / unit + 1, unit - (used - period) % unit};
}

// A side's view without a period under way.
ClockView plainView(qint64 main, int periods, bool byoyomi = false)
{
    ClockView view;
    view.mainLeft = clampToInt(std::max<qint64>(main, 0));
    view.periodsLeft = periods;
    view.inByoyomi = byoyomi;
    return view;
}

// The count the announcements hear: never negative, and outside "nhk" 0 for the last
// period.
int countToAnnounce(qint64 left, bool nhk)
{
    if (left < 0 || (!nhk && left <= 1))
        return 0;
    return clampToInt(left);
}

}  // namespace

GameClock::GameClock(GameSession& session) : _session(session) {}

void GameClock::drive(const GameState& state, std::optional<int> lastTurn)
{
    if (state.status != u"playing") {
        stop();
        _turnStartAt.reset();
        _turnMainLeft.reset();
        _moveSentAt.reset();
        clearRemoteHold();
        _inByoyomi = false;
        return;
    }
    const qint64 now = clockNow();
    // An empty lastTurn differs from every turn number, so a first state starts a turn; so does a
    // state that comes after voidTurn.
    if (state.turn != lastTurn || !_turnStartAt)
        startTurn(state, now);
    else if (!state.isRelay)
        takeAddedMain(state, now);
    if (state.isRelay) {
        const int mover = moverOf(state);
        _turnMainLeft = mainOf(state, mover);
        _turnPeriodSec = state.periodSec;
        _inByoyomi = *_turnMainLeft < 1;
        // Sets the start back by the time the venue reports: 25 s elapsed puts it 25,000 ms before
        // now. This replaces the start that startTurn may just have set.
        _turnStartAt = now - qint64(std::max(0, state.relayTurnElapsed.value_or(0))) * 1000;
    }
    const bool away = moverAway(state);
    // The absence is taken out of the turn once, on return; until then elapsedSec subtracts it.
    // Clearing the mark afterwards keeps it from being subtracted twice.
    if (!away && _pauseStart) {
        _turnStartAt = advanceTurnStartForOutage(*_turnStartAt, *_pauseStart, now);
        _pauseStart.reset();
    } else if (away && !_pauseStart) {
        _pauseStart = now;
    }
    // A running timer is left alone, so states that come in quick succession do not keep putting
    // off the next tick.
    if (!_timer.isActive())
        _timer = Clock::current().periodic(kTickMs, &_session, [this] { tick(); });
}

void GameClock::startTurn(const GameState& state, qint64 now)
{
    AnnounceService& announce = *_session._announce;
    announce.cancelPending();
    clearRemoteHold();
    const int mover = moverOf(state);
    _turnMainLeft = mainOf(state, mover);
    _moverMainSeen = _turnMainLeft;
    _turnPeriodSec = state.periodSec;
    // Without an extra time of at least 1 s, the later periods last as long as the first.
    _turnUnitSec = state.extraSec < 1 ? state.periodSec : state.extraSec;
    _turnNhk = state.isNhk();
    _moveSentAt.reset();
    _inByoyomi = *_turnMainLeft < 1;
    // A turn that begins with no main time has no changeover for the tick to notice, so byo-yomi
    // is announced here.
    if (!state.isRelay && _inByoyomi && _turnPeriodSec > 0)
        announceByoyomiOnce(state, mover);
    _turnStartAt = now;
    _timeoutSent = false;
    _pauseStart.reset();
    announce.lastTimeLeft.reset();
    announce.lastByoyomi.reset();
    announce.resetThinkCount();
}

// Compares with the main time of the turn's previous state, not with what is left now. If 60 s
// becomes 660 s, the turn gains 600 s; the same state again adds nothing, because 660 is then the
// figure seen.
void GameClock::takeAddedMain(const GameState& state, qint64 now)
{
    const int main = mainOf(state, moverOf(state));
    if (_moverMainSeen && _turnMainLeft && main > *_moverMainSeen) {
        *_turnMainLeft += main - *_moverMainSeen;
        // Back out of byo-yomi while the added time lasts.
        if (_inByoyomi && *_turnMainLeft - elapsedSec(&state, now) > 0)
            _inByoyomi = false;
    }
    _moverMainSeen = main;
}

void GameClock::announceByoyomiOnce(const GameState& state, int mover)
{
    if (_byoyomiAnnounced[mover])
        return;
    _byoyomiAnnounced[mover] = true;
    _session._announce->announceByoyomiStart(countToAnnounce(periodsOf(state, mover), _turnNhk), !_turnNhk);
}

void GameClock::stop()
{
    _timer.cancel();
}

void GameClock::tick()
{
    const GameSession& session = _session;
    // Once the move is sent or the line is down, the tick must neither announce nor report a
    // time-out.
    if (session._closed || !session._state || !_turnStartAt || _moveSentAt || !session._online)
        return;
    const GameState& state = *session._state;
    if (state.status != u"playing" || state.isRelay)
        return;
    if (session.screenHolds && session.screenHolds())
        return;
    const qint64 now = clockNow();
    const int mover = moverOf(state);
    if (remoteHoldHolds(state, now) || unlimitedOf(state, mover))
        return;

    AnnounceService& announce = *_session._announce;
    const qint64 e = elapsedSec(&state, now);
    const qint64 m = _turnMainLeft.value_or(0);
    const qint64 p = std::max(0, periodsOf(state, mover));
    const qint64 period = _turnPeriodSec;
    const qint64 unit = _turnUnitSec < 1 ? period : _turnUnitSec;

    // All the time left, main and periods together. With 60 s main, three periods of 30 s and 75 s
    // used, it is 60 - 75 + 90 = 75. Under "nhk" the first period comes on top of the counted
    // units, hence period + p * unit.
    qint64 left = m > 0 ? m - e : -e;
    if (period > 0)
        left += _turnNhk ? period + p * unit : period * p;
    if (left <= 0) {
        if (period < 1)
            announce.onTimeLeft(0);
        else
            announce.onByoyomi(0, true);
        // Ticks keep coming after time has run out, so the flag limits the report to one a turn;
        // the opponent's time-out is not reported.
        if (mover == session._color && !_timeoutSent) {
            _timeoutSent = true;
            _session._client->sendTimeout();
            _session.notice(SessionMsg::timeoutReported());
        }
        return;
    }
    if (!_inByoyomi) {
        if (m - e > 0) {
            announce.onTimeLeft(clampToInt(m - e), period > 0);
            return;
        }
        // The tick that finds the main time spent makes the changeover and goes straight on to the
        // byo-yomi announcements.
        _inByoyomi = true;
        announce.lastByoyomi.reset();
        announceByoyomiOnce(state, mover);
    }
    // Only the time beyond the main time counts against the periods. With 60 s main, three periods
    // of 30 s and 125 s used, 65 s give two periods gone and 25 s left; one period remains, so it
    // is announced as the last.
    const ByoyomiSplit split = splitByoyomi(e - std::max<qint64>(m, 0), period, unit);
    const qint64 periodsLeft = p - split.used;
    announce.onByoyomi(clampToInt(split.secondsLeft), _turnNhk ? periodsLeft <= 0 : periodsLeft <= 1);
    announce.onThinkCount(countToAnnounce(periodsLeft, _turnNhk));
}

// The side not to move shows the figures of the state as they came; the side to move has the time
// used since the turn's start taken off.
ClockView GameClock::displayClock(int colour) const
{
    const std::optional<GameState>& current = _session._state;
    if (!current)
        return {};
    const GameState& state = *current;
    const qint64 main = mainOf(state, colour);
    const int p = periodsOf(state, colour);
    const qint64 period = state.periodSec;
    const qint64 unit = _turnUnitSec < 1 ? period : _turnUnitSec;
    if (unlimitedOf(state, colour))
        return plainView(main, p);

    const bool running = state.status == u"playing" && moverOf(state) == (colour == 2 ? 2 : 1);
    // A paused relay takes its elapsed time from the state, since the local measure would run on
    // during the pause.
    if (running && state.isRelay && state.relayPaused) {
        const qint64 left = main - state.relayTurnElapsed.value_or(0);
        return left < 1 ? plainView(0, p, true) : plainView(left, p);
    }
    if (running && _turnStartAt) {
        const qint64 m = _turnMainLeft ? *_turnMainLeft : main;
        const qint64 e = elapsedSec(&state, clockNow());
        if (m > 0 && m - e > 0)
            return plainView(m - e, p);
        if (period > 0 && !(state.isRelay && state.relayRec)) {
            const qint64 used = e - std::max<qint64>(m, 0);
            const ByoyomiSplit split = splitByoyomi(used, period, unit);
            const qint64 allPeriods = std::max(p, 0);
            const qint64 total = std::max<qint64>(m, 0) + (_turnNhk ? period + unit * allPeriods : period * allPeriods);
            ClockView view;
            view.periodsLeft = clampToInt(std::max<qint64>(p - split.used, 0));
            view.inByoyomi = true;
            view.byoyomiLeft = clampToInt(split.secondsLeft);
            view.pastFirstPeriod = used >= period;
            // Compares with the whole allowance because the split alone cannot show the end: after
            // 90 s of three 30 s periods it gives a fresh 30 s, with no period left.
            view.expired = !(total - e > 0);
            return view;
        }
        return plainView(0, p, true);
    }
    const bool byoyomi = main > 0 ? false : (period > 0 ? true : state.isRelay && state.relayRec);
    return plainView(main, p, byoyomi);
}

int GameClock::progressElapsedSec() const
{
    const std::optional<GameState>& state = _session._state;
    if (state && state->isRelay && state->relayPaused && state->status == u"playing")
        return std::max(0, state->relayTurnElapsed.value_or(0));
    // Unlike elapsedSec, the measure below does not subtract an absence still under way.
    if (!_turnStartAt)
        return 0;
    const qint64 end = endPoint(state ? &*state : nullptr, clockNow());
    return clampToInt(std::max<qint64>((end - *_turnStartAt) / 1000, 0));
}

qint64 GameClock::thinkElapsedMs() const
{
    return _turnStartAt ? std::max<qint64>(clockNow() - *_turnStartAt, 0) : 0;
}

void GameClock::markMoveSent(qint64 at)
{
    _moveSentAt = at;
}

// Holds the turn and both second counts, such as 1/12/15, so a redraw is also due when just the
// progress count moves on, as while the mover is away.
QString GameClock::clockSecondKey() const
{
    const std::optional<GameState>& state = _session._state;
    if (!_turnStartAt || !state)
        return QStringLiteral("-");
    return QString::number(state->turn) + u'/' + QString::number(elapsedSec(&*state, clockNow())) + u'/'
        + QString::number(progressElapsedSec());
}

void GameClock::handleHold(const Json& hold)
{
    const Json* on = kvjson::member(hold, "on");
    if (!on || !on->is_boolean() || !on->get<bool>()) {
        clearRemoteHold();
        return;
    }
    const std::optional<GameState>& state = _session._state;
    if (!state || state->status != u"playing" || !_turnStartAt)
        return;
    const Json* byValue = kvjson::member(hold, "by");
    const qint64 by = byValue ? num_read::asIntOr(*byValue, 0) : 0;
    // Only the opponent's hold, and only on the opponent's turn, is taken; the member's own holds
    // come from the session's hooks in endPoint.
    if (by == _session._color || by != moverOf(*state))
        return;
    const Json* thinkValue = kvjson::member(hold, "think_ms");
    const qint64 think = std::clamp<qint64>(thinkValue ? num_read::asIntOr(*thinkValue, 0) : 0, 0, kMaxThinkMs);
    const Json* confirm = kvjson::member(hold, "confirm");
    const Json* cap = kvjson::member(hold, "cap_ms");
    const qint64 now = clockNow();
    // The clock freezes at the thinking time the opponent reports: a start at 100,000 with 12,000
    // ms of thought gives 112,000, or now if that is earlier.
    _remoteHoldStart = std::min(*_turnStartAt + think, now);
    _remoteHoldBy = int(by);
    // The hold lapses by itself at this moment, so a release that does not arrive cannot freeze
    // the clock for good.
    _remoteHoldUntil = now + remoteHoldCapMs(cap ? *cap : Json(), confirm && confirm->is_boolean() && confirm->get<bool>());
}

void GameClock::resumeAfterOutage(qint64 outageStart, qint64 now)
{
    if (_turnStartAt)
        _turnStartAt = advanceTurnStartForOutage(*_turnStartAt, outageStart, now);
}

void GameClock::clearRemoteHold()
{
    _remoteHoldStart.reset();
    _remoteHoldUntil.reset();
    _remoteHoldBy.reset();
}

// Once the hold lapses the measure jumps to the present: a hold does not move the turn's start, so
// the held time counts again.
bool GameClock::remoteHoldHolds(const GameState& state, qint64 now) const
{
    return _remoteHoldStart && _remoteHoldUntil && state.turn == _remoteHoldBy && now <= *_remoteHoldUntil;
}

// The first that applies wins: the move sent, the member's pen down, the member's confirmation
// opened, the opponent's hold, then the present.
qint64 GameClock::endPoint(const GameState* state, qint64 now) const
{
    if (_moveSentAt)
        return *_moveSentAt;
    const GameSession& session = _session;
    if (_turnStartAt && state && moverOf(*state) == session._color) {
        // The hook may be unset or have no answer, and a moment before the turn's start is left
        // from an earlier turn and passed over.
        if (session.penDownAt)
            if (const std::optional<qint64> at = session.penDownAt(); at && *at >= *_turnStartAt)
                return *at;
        if (session.confirmOpenedAt)
            if (const std::optional<qint64> at = session.confirmOpenedAt(); at && *at >= *_turnStartAt)
                return *at;
    }
    if (state && remoteHoldHolds(*state, now))
        return *_remoteHoldStart;
    return now;
}

qint64 GameClock::elapsedSec(const GameState* state, qint64 now) const
{
    if (!_turnStartAt)
        return 0;
    const qint64 end = endPoint(state, now);
    qint64 seconds = (end - *_turnStartAt) / 1000;
    if (_pauseStart) {
        const qint64 away = (end - *_pauseStart) / 1000;
        // A hold may have frozen the end before the absence began; the difference is then not
        // positive, and subtracting it would add time.
        if (away > 0)
            seconds -= away;
    }
    return std::max<qint64>(seconds, 0);
}

qint64 GameClock::remoteHoldCapMs(const Json& cap, bool confirm)
{
    qint64 ms = num_read::asIntOr(cap, 0);
    // A cap below 1 counts as none sent. A sent cap of 20,000 ms stands for a confirmation but is
    // cut to 5,000 otherwise.
    if (ms < 1)
        ms = confirm ? kConfirmHoldMs : kHoldMs;
    return std::min(ms, confirm ? kConfirmHoldCapMs : kHoldCapMs);
}

qint64 GameClock::advanceTurnStartForOutage(qint64 turnStart, qint64 outageStart, qint64 now)
{
    // A start at 10,000 with an outage from 40,000 to 60,000 moves to 30,000, so the 30 s used
    // before it still count. If the outage began before the turn, the sum would pass now and
    // elapsed time would be negative without the limit.
    return std::min(turnStart + (now - outageStart), now);
}

std::optional<QString> GameClock::relayNoticeText(const GameState& state)
{
    if (!state.isRelay)
        return std::nullopt;
    // Tested first, so the checking notice takes precedence over the pregame and paused ones.
    if (state.relayRecChecking && state.status != u"finished")
        return SessionMsg::relayChecking();
    if (state.status == u"pregame")
        return state.relayRec ? SessionMsg::relayPregameRecorded() : SessionMsg::relayPregame();
    if (state.status == u"playing" && state.relayPaused)
        return SessionMsg::relayPaused();
    return std::nullopt;
}

QString GameClock::relayMainText(const ClockView& view, bool paused)
{
    return SessionMsg::relayMain(view.mainLeft, view.inByoyomi, paused);
}
