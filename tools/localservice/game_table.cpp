/*
 * Runs one Go game as a state machine whose status goes from "pregame", by way of "setup" for
 * freely placed handicap stones, to "playing", "negotiation" and "finished". Input comes through
 * act for a seated player, record for the recorder and timeOut for a window that ran out; they
 * check the phase, change the state and answer an Act holding a refusal or an event. Two passes in
 * a row hand the board to the endgame table, and _endgameOutcome turns its answer into a finish, a
 * result held for the recorder or resumed play. Colours are 1 for black and 2 for white, so 3 -
 * colour is the opponent.
 */
#include "localservice/game_table.h"

#include "engine/go_rules.h"
#include "localservice/local_ints.h"
#include "net/game/rec_logic_324.h"
#include "util/async/clock.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kTableWrongPhase = u"いまはその操作はできません。"_s;
const QString kTableResultWaits = u"結果の確かめ中です。［確定］か［戻る］を押してください。"_s;
const QString kTablePaused = u"休憩中です。［再開］を押してから入力してください。"_s;
const QString kTablePeriods = u"考慮回数はこれ以上変えられません。"_s;
const QString kTableWinner = u"勝った方を選んでください。"_s;
const QString kTableOpponentAway = u"お相手がまだお見えでございません（お見えになりましたら、［開始］が押せます）。"_s;

// Being listed here tells just that the word is an entry of the recorder; whether the phase allows
// it is decided in record and the methods it calls.
const QStringList kRecordOps{u"move"_s,    u"fix"_s,      u"pass"_s,     u"start"_s,   u"unstart"_s,
                             u"pause"_s,   u"resume"_s,   u"unpause"_s,  u"undo"_s,    u"consider"_s,
                             u"result"_s,  u"back"_s,     u"confirm"_s,  u"eg"_s,
                             u"restart"_s};

// The reason a recorded result carries for each way its recorder may enter: two of them
// in the Japanese words the service writes.
std::optional<QString> recordReason(const QString& how)
{
    if (how == u"abstain"_s)
        return u"棄権"_s;
    if (how == u"judge"_s)
        return u"審査役会裁定"_s;
    if (rec_logic_324::recFinishKnown(how))
        return how;
    // Without a reason _recordResult refuses the entry, so an unknown way cannot end a game.
    return std::nullopt;
}

// Actions of play and of the start. knows adds the endgame's own to them, and act sends whatever
// it does not handle itself to _endgame.
const QStringList kPlayActions{u"move"_s,           u"pass"_s,             u"resign"_s,
                               u"timeout"_s,        u"request_arbitration"_s, u"no_result_offer"_s,
                               u"no_result_accept"_s, u"no_result_decline"_s, u"start_game"_s,
                               u"place_fixed"_s,    u"place_handicap"_s};

// The fixed handicap points: corners first, then the sides, the centre for odd counts.
QList<int> handicapPoints(int size, int stones)
{
    // An empty list means no fixed placement, for 0 or 1 stones or a board under 7 lines;
    // _beginPlay then gives black the first move.
    if (stones < 2 || size < 7)
        return {};
    // On 19 lines lo is 3, hi is 15 and mid is 9; on 9 lines they are 2, 6 and 4.
    const int lo = size >= 13 ? 3 : 2;
    const int hi = size - 1 - lo;
    const int mid = size / 2;
    const auto at = [size](int x, int y) { return x + size * y; };
    QList<int> corners{at(hi, lo), at(lo, hi), at(hi, hi), at(lo, lo)};
    // Two stones take the first two corners of the list, which lie diagonally opposite; so the
    // order of the list matters.
    QList<int> points = corners.mid(0, std::min(stones, 4));
    if (stones >= 6)
        points << at(lo, mid) << at(hi, mid);
    if (stones >= 8)
        points << at(mid, lo) << at(mid, hi);
    // Five stones are four corners and the centre, seven add the centre to the six, and nine fill
    // all the points.
    if (stones % 2 == 1 && stones >= 5)
        points << at(mid, mid);
    return points;
}

int tableInt(const Json& message, const char* key, int fallback)
{
    return int(localInt(message, key, fallback, -1'000'000, 1'000'000));
}

Json tableInts(const QList<int>& list)
{
    Json out = Json::array();
    for (int v : list)
        out.push_back(v);
    return out;
}

Json movesJson(const QList<int>& points, int size)
{
    // A point is x + size * y, so on 19 lines point 60 comes out as [3, 3].
    Json list = Json::array();
    for (int p : points)
        list.push_back(Json::array({p % size, p / size}));
    return list;
}

}  // namespace

GameTable::GameTable(const QString& id, const GameSetup& setup)
    : _id(id), _setup(setup), _recorderId(setup.recorderId), _clock(setup.mainSec)
{
    // The clamps come before the board is made, since its length and each index into it follow
    // from the size.
    _setup.size = std::clamp(_setup.size, 2, 25);
    _setup.handicap = std::clamp(_setup.handicap, 0, 9);
    _board = QList<int>(_setup.size * _setup.size, 0);
    for (int c : {1, 2}) {
        _main[c] = std::max(0, _setup.mainSec);
        _periods[c] = std::max(0, _setup.periods);
    }
    if (_setup.startByPlayers && !_setup.relay) {
        // The status has to be set before fixStart, which refuses in any other phase. No handicap
        // stones are on the board yet; _beginPlay puts them there when the start is settled.
        _status = u"pregame"_s;
        if (_setup.fixedStartSec >= 0)
            fixStart(_setup.fixedStartSec);
        return;
    }
    // A recorded relay game is prepared in full first, stones and side to move included, and then
    // set back to "pregame". The recorder's "start" therefore just changes the status and starts
    // the clock for _turn.
    _beginPlay();
    if (_setup.relay && _recorderId != 0)
        _status = u"pregame"_s;  // the recorder starts it at the venue's signal
}

void GameTable::_beginPlay()
{
    // Stones that black placed by hand are kept; the fixed points are used when there are none.
    // Either way _setupBlack holds what _replay needs to rebuild the position, and white moves
    // first when it is not empty.
    if (_setupBlack.isEmpty()) {
        _setupBlack = handicapPoints(_setup.size, _setup.handicap);
        for (int p : _setupBlack)
            _board[p] = 1;
    }
    _turn = _setupBlack.isEmpty() ? 1 : 2;
    _status = u"playing"_s;
    // In a game with a fixed start, a player who has not come by the time play begins is late from
    // this moment. setPresent ends the lateness and takes its charge off the main time.
    if (_fixedStartMs)
        for (int c : {1, 2})
            if (!_arrived[c])
                _lateSinceMs[c] = Clock::current().monotonicMs();
}

qint64 GameTable::_lateSec(int colour) const
{
    return _lateSinceMs[colour] ? (Clock::current().monotonicMs() - *_lateSinceMs[colour]) / 1000 : 0;
}

int GameTable::_lateCharge(int colour) const
{
    // The first kLateWaitSec seconds are free, and each second after them costs kLateMult seconds
    // of main time. The cap at the main time left keeps setPresent from taking it below zero.
    return int(std::min<qint64>(_main[colour], std::max<qint64>(0, _lateSec(colour) - kLateWaitSec) * kLateMult));
}

int GameTable::_secondsLeft(qint64 deadlineMs)
{
    const qint64 left = deadlineMs - Clock::current().monotonicMs();
    // Rounded up, so 1 ms left reads as 1 and 1001 ms as 2; a countdown shows 0 only when the
    // deadline has been reached.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

bool GameTable::_fixedStartPassed() const
{
    // A game without a fixed start counts as past it, which leaves its start open from the
    // beginning.
    return !_fixedStartMs || Clock::current().monotonicMs() >= *_fixedStartMs;
}

bool GameTable::startEnabled() const
{
    // An event game's players start it together: not while one has not come or has left.
    return _fixedStartPassed() && (!_fixedStartMs || (_present[1] && _present[2]));
}

bool GameTable::fixStart(int inSec)
{
    // Once a player has pressed start the time can no longer be moved, because the start window is
    // already running.
    if (_status != u"pregame"_s || _setup.relay || !_startPressed.isEmpty())
        return false;
    // A negative delay counts as none: the start is then due at once.
    _fixedStartMs = Clock::current().monotonicMs() + qint64(std::max(0, inSec)) * 1000;
    return true;
}

GameTable::Act GameTable::_pressStart(int colour)
{
    if (_status != u"pregame"_s || _setup.relay || _startPressed.contains(colour))
        return _refuse(kTableWrongPhase);
    if (!startEnabled())
        return _refuse(_fixedStartPassed() ? kTableOpponentAway : u"定刻になりましたら、［開始］が押せるようになります。"_s);
    _startPressed.append(colour);
    // The first press opens a window of kStartLimitSec for the other player. The second press goes
    // on to _afterStart, and so does timeOut when the window runs out without it.
    if (_startPressed.size() == 1) {
        _startDeadlineMs = Clock::current().monotonicMs() + kStartLimitSec * 1000;
        return {std::nullopt, u"start_game"_s, Json(), false, colour};
    }
    return _afterStart(colour, u"start_game"_s);
}

GameTable::Act GameTable::_afterStart(int by, const QString& event)
{
    _startDeadlineMs.reset();
    // Only a game whose terms ask for free placement ("stone_mode") leaves it to black.
    if (handicapPoints(_setup.size, _setup.handicap).isEmpty() || kvjson::stringOr(_setup.conds, "stone_mode") != u"free") {
        _beginPlay();
        return {std::nullopt, event, Json(), false, by};
    }
    // Black places its stones before white's first move.
    _status = u"setup"_s;
    // Black acts during "setup"; _beginPlay gives the turn to white once the stones stand.
    _turn = 1;
    _setupDeadlineMs = Clock::current().monotonicMs() + kSetupLimitSec * 1000;
    return {std::nullopt, event, Json(), false, by};
}

GameTable::Act GameTable::_placeHandicap(int colour, int x, int y)
{
    if (_status != u"setup"_s || colour != 1)
        return _refuse(kTableWrongPhase);
    if (x < 0 || y < 0 || x >= _setup.size || y >= _setup.size)
        return _refuse(u"そこには置けません。"_s);
    const int at = x + _setup.size * y;
    if (_board[at] != 0)
        return _refuse(u"すでに石があります。"_s);
    _board[at] = 1;
    _setupBlack.append(at);
    // With a handicap of 3 the third stone makes the size 3 and play begins. The stone has to be
    // in _setupBlack before _beginPlay runs, which would otherwise lay the fixed points.
    if (_setupBlack.size() >= _setup.handicap) {
        _setupDeadlineMs.reset();
        _beginPlay();
    }
    return {std::nullopt, u"place_handicap"_s, Json{{"x", x}, {"y", y}}, false, colour};
}

GameTable::Act GameTable::_placeFixed(int by, const QString& event)
{
    if (_status != u"setup"_s)
        return _refuse(kTableWrongPhase);
    // Stones black placed by hand give way to the fixed placement.
    for (int p : std::as_const(_setupBlack))
        _board[p] = 0;
    // The list must be empty here, or _beginPlay would take the stones just lifted as the
    // placement and leave them off the board.
    _setupBlack.clear();
    _setupDeadlineMs.reset();
    _beginPlay();
    return {std::nullopt, event, Json(), false, by};
}

bool GameTable::knows(const QString& type)
{
    return kPlayActions.contains(type) || EndgameTable::knows(type);
}

int GameTable::seatOf(qint64 memberId) const
{
    if (memberId == _setup.blackId)
        return 1;
    if (memberId == _setup.whiteId)
        return 2;
    return 0;
}

void GameTable::setPresent(int colour, bool present)
{
    // The per-colour fields are indexed by 1 and 2, so other values are turned away before
    // anything is read.
    if (colour != 1 && colour != 2)
        return;
    // The time a line is lost counts until it comes back, or until the game is over.
    const qint64 now = _endedAtMs.value_or(Clock::current().monotonicMs());
    // The stretch just ended is added to the total and its start cleared in one step, so a second
    // "present" call adds nothing.
    if (present && _downSinceMs[colour])
        _downMs[colour] += std::max<qint64>(0, now - *std::exchange(_downSinceMs[colour], std::nullopt));
    else if (!present && _arrived[colour] && !_downSinceMs[colour] && _status != u"finished"_s)
        _downSinceMs[colour] = now;
    _present[colour] = present;
    _arrived[colour] = _arrived[colour] || present;
    // Lateness is noted just for players who had not arrived, so this runs at a first arrival. The
    // charge is worked out from _lateSinceMs and has to be taken before that is cleared.
    if (present && _lateSinceMs[colour]) {
        _main[colour] -= _lateCharge(colour);
        _lateSinceMs[colour].reset();
    }
}

std::optional<qint64> GameTable::lineLossAtMs(int colour) const
{
    if ((colour != 1 && colour != 2) || !_downSinceMs[colour] || _status == u"finished"_s)
        return std::nullopt;
    // Earlier losses bring the moment forward: with 40 s lost before, the game is lost 40 s sooner
    // after this break than it would be on a first one.
    return *_downSinceMs[colour] + kLineLossSec * 1000LL - _downMs[colour];
}

GameTable::Act GameTable::act(int colour, const Json& message)
{
    const QString type = kvjson::stringOr(message, "type");
    // A negative time from the client counts as 0, so _spend cannot add time to a clock.
    const int elapsed = std::max(0, tableInt(message, "elapsed", 0));
    if (type == u"move"_s)
        return _play(colour, tableInt(message, "x", -1), tableInt(message, "y", -1), elapsed);
    if (type == u"pass"_s)
        return _pass(colour, elapsed);
    if (type == u"resign"_s) {
        if (_status != u"playing"_s && _status != u"negotiation"_s)
            return _refuse(kTableWrongPhase);
        // The side not on move may resign as well, but its clock was not running, so no time is
        // taken from it.
        if (_status == u"playing"_s && colour == _turn)
            _spend(colour, elapsed);  // the think time up to the resignation counts
        return _finish(u"resign"_s, colour, Json{{"reason", "resign"}, {"winner", _side(3 - colour)}});
    }
    if (type == u"timeout"_s) {
        // The side to move reports that its own clock ran out.
        if (_status != u"playing"_s || colour != _turn || unlimited(colour))
            return _refuse(kTableWrongPhase);
        // Emptied so that the final state shows the clock that lost the game as run out.
        _main[colour] = 0;
        _periods[colour] = 0;
        return _finish(u"timeout"_s, colour, Json{{"reason", "timeout"}, {"winner", _side(3 - colour)}});
    }
    if (type == u"request_arbitration"_s) {
        if (_status == u"finished"_s)
            return _refuse(kTableWrongPhase);
        return _finish(u"arbitration"_s, colour, Json{{"reason", "held"}, {"arbitration_by", _side(colour)}});
    }
    if (type == u"no_result_offer"_s) {
        if (_status == u"finished"_s)
            return _refuse(kTableWrongPhase);
        // A new offer replaces an open one, from whichever side that came.
        _noResultOffer = colour;
        return {std::nullopt, type, Json()};
    }
    if (type == u"no_result_accept"_s) {
        // The offer must be the opponent's: colour 1 accepts when the field holds 2. With no offer
        // open the field is empty, which differs from either colour, so this refuses too.
        if (_noResultOffer != 3 - colour)
            return _refuse(kTableWrongPhase);
        _noResultOffer.reset();
        return _finish(u"no_result"_s, colour, Json{{"reason", "no_result"}, {"by_agreement", true}});
    }
    if (type == u"no_result_decline"_s) {
        if (_noResultOffer != 3 - colour)
            return _refuse(kTableWrongPhase);
        _noResultOffer.reset();
        return {std::nullopt, type, Json()};
    }
    if (type == u"start_game"_s)
        return _pressStart(colour);
    if (type == u"place_fixed"_s)
        return colour == 1 ? _placeFixed(colour, type) : _refuse(kTableWrongPhase);
    if (type == u"place_handicap"_s)
        return _placeHandicap(colour, tableInt(message, "x", -1), tableInt(message, "y", -1));
    return _endgame(colour, type, message);
}

bool GameTable::recordKnows(const QString& op)
{
    return kRecordOps.contains(op);
}

GameTable::Act GameTable::record(const Json& message)
{
    const QString op = kvjson::stringOr(message, "op");
    // The pending result is looked at before anything else, since until it is confirmed or taken
    // back all other entries but a new result are refused, whatever the phase.
    if (_recPending)
        return _recordPending(op, message);
    if (op == u"result"_s)
        return _recordResult(message);
    if (op == u"eg"_s || _status == u"negotiation"_s)
        return _recordEndgame(op, message);
    return _recordPlay(op, message);
}

GameTable::Act GameTable::_recordEndgame(const QString& op, const Json& message)
{
    const bool negotiating = _status == u"negotiation"_s;
    if (op == u"restart"_s) {
        if (!negotiating)
            return _refuse(kTableWrongPhase);
        _beginEndgame();
        return {std::nullopt, u"rec"_s, Json{{"op", "restart"}}};
    }
    if (op == u"undo"_s) {
        // Only before the endgame was touched: the last pass goes, and the seconds play
        // stood still count for the side that passed.
        if (!_relayEg.stopUndo(negotiating) || _moves.isEmpty())
            return _refuse(kTableWrongPhase);
        _moves.removeLast();
        _replay();
        _status = u"playing"_s;
        _inEndgame = false;
        _clock.goOn(Clock::current().monotonicMs(), false);
        return {std::nullopt, u"rec"_s, Json{{"op", "undo"}}, true};
    }
    // In negotiation "consider" is the one entry that _recordPlay still accepts; the others it
    // knows need another phase.
    if (op != u"eg"_s)
        return _recordPlay(op, message);
    // The recorder sits at neither side, so "as" names the player for whom the endgame action is
    // entered.
    const int as = tableInt(message, "as", 0);
    if (as != 1 && as != 2)
        return _refuse(kTableWrongPhase);
    const QString action = kvjson::stringOr(message, "action");
    Act act = _endgame(as, action, message);
    // At the venue an assent that the proposal needed is the agreement itself.
    if (!act.refusal && action == u"assent"_s && _status == u"negotiation"_s && !_recPending)
        act = _endgame(as, u"admit"_s, message);
    // A refused action does not count as touching the endgame, so the undo of the last pass stays
    // as it was.
    if (!act.refusal)
        _relayEg.touch();
    return act;
}

GameTable::Act GameTable::_recordPlay(const QString& op, const Json& message)
{
    // Read once, so that all the clock changes of an entry share the same moment.
    const qint64 now = Clock::current().monotonicMs();
    const Act done{std::nullopt, u"rec"_s, Json{{"op", kvjson::fromQString(op)}}};
    if (op == u"start"_s) {
        if (_status != u"pregame"_s)
            return _refuse(kTableWrongPhase);
        _status = u"playing"_s;
        _clock.start(_turn, now);
        return done;
    }
    if (op == u"consider"_s) {
        const int colour = tableInt(message, "color", 0);
        // Only the sign of "delta" counts, and a missing one adds a period. With 5 of 5 periods
        // left, a delta of 3 gives 6 and is refused; a colour other than 1 or 2 is refused by the
        // phase check before its count is used.
        const int periods = (colour == 1 || colour == 2 ? _periods[colour] : -1)
            + (tableInt(message, "delta", 0) < 0 ? -1 : 1);
        if ((_status != u"playing"_s && _status != u"negotiation"_s) || colour < 1 || colour > 2)
            return _refuse(kTableWrongPhase);
        if (periods < 0 || periods > _setup.periods)
            return _refuse(kTablePeriods);
        _periods[colour] = periods;
        return done;
    }
    if (_status != u"playing"_s)
        return _refuse(kTableWrongPhase);
    if (op == u"unstart"_s) {
        if (!_moves.isEmpty())
            return _refuse(kTableWrongPhase);
        _status = u"pregame"_s;
        _paused = false;
        // The clock goes back too, so that a later "start" begins afresh; _turn needs no change
        // because no move has been made.
        _clock.reset();
        return done;
    }
    if (op == u"pause"_s || op == u"resume"_s || op == u"unpause"_s) {
        // A "pause" is refused while paused, and "resume" or "unpause" while not, so the flag and
        // the clock change together.
        if (_paused == (op == u"pause"_s))
            return _refuse(kTableWrongPhase);
        _paused = op == u"pause"_s;
        if (op == u"pause"_s)
            _clock.pause(now);
        else if (op == u"resume"_s)
            _clock.resume(now);
        else
            _clock.unpause(now);
        return done;
    }
    if (op == u"move"_s || op == u"pass"_s) {
        if (_paused)
            return _refuse(kTablePaused);
        // The elapsed time is 0 because a recorded game's time runs on _clock, not on the main
        // time that _spend lowers.
        const Act act = op == u"move"_s ? _play(_turn, tableInt(message, "x", -1), tableInt(message, "y", -1), 0)
                                        : _pass(_turn, 0);
        if (act.refusal)
            return act;
        // _play and _pass have already changed _turn, so the clock is handed the side that moves
        // next. The status is asked again because a second pass has just ended play.
        if (_status == u"playing"_s)
            _clock.passTurn(_turn, now);
        else
            _clock.stop(now);  // both passed: play stops for the endgame
        return act;
    }
    if (op == u"fix"_s || op == u"undo"_s) {
        if (_moves.isEmpty())
            return _refuse(kTableWrongPhase);
        const Move last = _moves.takeLast();
        // Replaying what is left gives the position, ko point and captures before the last move,
        // and sets _turn from the move before it; both entries go on from there.
        _replay();
        if (op == u"undo"_s) {
            _clock.takeBack(_turn);
            return {std::nullopt, u"rec"_s, Json{{"op", "undo"}}, true};
        }
        // The last move stands elsewhere; the clocks and the periods stay as they are.
        const Act again = _play(last.colour, tableInt(message, "x", -1), tableInt(message, "y", -1), 0);
        if (again.refusal) {
            // The new point was not playable, so the old move returns and the position is built
            // again; the refusal then leaves the game as it was.
            _moves.append(last);
            _replay();
        }
        return again;
    }
    // Reached by entries that have no meaning here, such as "back" or "confirm" when no result
    // waits.
    return _refuse(kTableWrongPhase);
}

GameTable::Act GameTable::_recordResult(const Json& message)
{
    const QString how = kvjson::stringOr(message, "how");
    const std::optional<QString> reason = recordReason(how);
    // Ways to end that recFinishTurnLoss picks out are refused before the start and in the
    // endgame.
    const bool stopped = _status == u"pregame"_s || _status == u"negotiation"_s;
    if (!reason || _status == u"finished"_s || (stopped && rec_logic_324::recFinishTurnLoss(how)))
        return _refuse(kTableWrongPhase);
    Json result{{"reason", kvjson::fromQString(*reason)}};
    if (rec_logic_324::recFinishNeedsWinner(how)) {
        const QString winner = kvjson::stringOr(message, "winner");
        if (winner != u"black"_s && winner != u"white"_s)
            return _refuse(kTableWinner);
        result["winner"] = kvjson::fromQString(winner);
    }
    // Just the result is exchanged. Calling _holdResult again would store was_paused as false,
    // since the first call cleared _paused, and would lose that the result came from the endgame.
    if (_recPending)
        (*_recPending)["result"] = result;  // chosen again: the clocks stay stopped
    else
        _holdResult(result, u"rec"_s);
    return {std::nullopt, u"rec"_s, Json{{"op", "result"}}};
}

GameTable::Act GameTable::_recordPending(const QString& op, const Json& message)
{
    if (op == u"result"_s)
        return _recordResult(message);
    if (op == u"confirm"_s) {
        // Copied before the reset, which destroys the object it is read from. The status changes
        // to "finished" only with this confirmation.
        const Json result = (*_recPending)["result"];
        _recPending.reset();
        return _finish(u"rec"_s, 0, result);
    }
    if (op != u"back"_s)
        return _refuse(kTableResultWaits);
    const Json pending = *std::exchange(_recPending, std::nullopt);
    // _holdResult always writes "result", "from" and "was_paused"; these reads count on all three
    // being there.
    const bool wasPaused = pending["was_paused"] == true;
    // The status was still "negotiation" while the result waited, so a fresh endgame table is
    // enough. After a result entered during play the pause and the clock are restored; before the
    // start or in the endgame there is no clock to set going.
    if (pending["from"] == "eg") {
        _beginEndgame();  // back to the start of the endgame
    } else if (_status == u"playing"_s) {
        _paused = wasPaused;
        _clock.goOn(Clock::current().monotonicMs(), wasPaused);
    }
    return {std::nullopt, u"rec"_s, Json{{"op", "back"}}};
}

void GameTable::_holdResult(const Json& result, const QString& from)
{
    // The pause has to be stored before it is cleared below, or "back" could not restore it.
    _recPending = Json{{"result", result}, {"from", kvjson::fromQString(from)}, {"was_paused", _paused}};
    _paused = false;
    _clock.stop(Clock::current().monotonicMs());
}

void GameTable::_beginEndgame()
{
    // A new table drops marks and proposals of an earlier endgame; board and captures are given as
    // they stand now.
    _endgameTable = EndgameTable();
    _endgameTable.begin(_board, _setup.size, _setup.komi, _capBlack, _capWhite, !_setup.relay);
    _relayEg.begin();
}

GameTable::Act GameTable::_play(int colour, int x, int y, int elapsed)
{
    if (_status != u"playing"_s || lateWaiting())
        return _refuse(kTableWrongPhase);
    if (colour != _turn)
        return _refuse(u"相手の手番です。"_s);
    // The rules work on the present board and hand back a new one, so a refused move changes
    // nothing here.
    const go_rules::PlayResult played = go_rules::play(_board, _setup.size, x, y, colour, _koPoint);
    if (!played.ok)
        return _refuse(u"そこには打てません。"_s);
    _board = *played.board;
    _koPoint = played.koPoint;
    (colour == 1 ? _capBlack : _capWhite) += int(played.captured.size());
    // The move list is what _replay, honpu and movesSince read, so a move that changes the board
    // has to be entered here as well.
    _moves.append({colour, x, y});
    if (_noResultOffer == colour)
        _noResultOffer.reset();  // the side that offered plays on: the offer is withdrawn
    _spend(colour, elapsed);
    _passesInRow = 0;
    _turn = 3 - colour;
    return {std::nullopt, u"move"_s, Json{{"x", x}, {"y", y}}, true, colour};
}

GameTable::Act GameTable::_pass(int colour, int elapsed)
{
    if (_status != u"playing"_s || lateWaiting())
        return _refuse(kTableWrongPhase);
    if (colour != _turn)
        return _refuse(u"相手の手番です。"_s);
    // Coordinates of -1 mark a pass; the readers of the list tell it by x being below 0.
    _moves.append({colour, -1, -1});
    _spend(colour, elapsed);
    // A ko ban lasts for one turn, so after a pass the point is open again.
    _koPoint = -1;
    _turn = 3 - colour;
    // A move sets the count back to 0, so black's pass followed by white's stops play, while a
    // pass, a move and a pass do not.
    if (++_passesInRow >= 2) {
        _status = u"negotiation"_s;
        _inEndgame = true;
        _beginEndgame();
    }
    return {std::nullopt, u"pass"_s, Json(), true, colour};
}

GameTable::Act GameTable::loseByLine(int colour)
{
    if (_status == u"finished"_s || (colour != 1 && colour != 2))
        return _refuse(kTableWrongPhase);
    return _finish(u"disconnect"_s, colour, Json{{"reason", "disconnect"}, {"winner", _side(3 - colour)}});
}

GameTable::Act GameTable::extendLesson(int colour, int seconds)
{
    const QString teacher = kvjson::stringOr(_setup.conds, "lesson_pro");
    // The seat named by "lesson_pro" is the teacher, so the other seat is the one that may get
    // time; a game without that entry refuses both.
    if ((colour != 1 && colour != 2) || teacher.isEmpty() || teacher == QLatin1String(_side(colour)))
        return _refuse(u"持時間の追加は、指導対局の受講者の方だけができます。"_s);
    if (_status != u"playing"_s)
        return _refuse(kTableWrongPhase);
    _main[colour] += seconds;
    return {std::nullopt, u"extend"_s, Json(), false, colour};
}

GameTable::Act GameTable::_finish(const QString& event, int by, const Json& result)
{
    // Whether the game may end is for the callers to check. The end time recorded here also stops
    // the count of a lost line in setPresent and state.
    _status = u"finished"_s;
    _result = result;
    _endedAtMs = Clock::current().monotonicMs();
    _endgameTable.settle();
    return {std::nullopt, event, Json(), false, by};
}

GameTable::Act GameTable::_endgame(int colour, const QString& type, const Json& message)
{
    if (!EndgameTable::knows(type) || _status != u"negotiation"_s)
        return _refuse(kTableWrongPhase);
    return _endgameOutcome(type, colour, _endgameTable.act(colour, type, message));
}

GameTable::Act GameTable::timeOut(int window)
{
    // The fixed start has passed once its window runs out: 開始 opens for players who are
    // both there, and the grace begins.
    if (window == kFixedStartWindow && _status == u"pregame"_s && _fixedStartMs && _fixedStartPassed())
        return {std::nullopt, u"start_open"_s, Json(), false, 0};
    // A timer may fire for a window that has been replaced, for instance when the second player
    // pressed start in the meantime; the call is then refused. The fixed start is handled above
    // because window() already reports the grace once that time has passed.
    const std::optional<std::pair<int, int>> running = this->window();
    if (!running || running->first != window)
        return _refuse(kTableWrongPhase);
    if (window == kStartWindow)
        return _afterStart(0, u"start_game"_s);
    if (window == kSetupWindow)
        return _placeFixed(0, u"place_fixed"_s);
    // The game starts even if a player never came; _beginPlay then notes that player as late.
    if (window == kGraceWindow)
        return _afterStart(0, u"start_game"_s);
    return _endgameOutcome(u"eg_timeout"_s, 0, _endgameTable.timeOut());
}

std::optional<std::pair<int, int>> GameTable::window() const
{
    // Asked before the fixed start, so once a player has pressed, the start window takes the place
    // of the grace.
    if (_status == u"pregame"_s && _startDeadlineMs)
        return std::pair(kStartWindow, _secondsLeft(*_startDeadlineMs));
    if (_status == u"pregame"_s && _fixedStartMs) {
        if (!_fixedStartPassed())
            return std::pair(kFixedStartWindow, _secondsLeft(*_fixedStartMs));
        // The grace is counted from the fixed start itself, not from when the players came.
        return std::pair(kGraceWindow, _secondsLeft(*_fixedStartMs + kEventGraceSec * 1000));
    }
    if (_status == u"setup"_s && _setupDeadlineMs)
        return std::pair(kSetupWindow, _secondsLeft(*_setupDeadlineMs));
    const std::optional<int> limit = _status == u"negotiation"_s ? _endgameTable.timeLimit() : std::nullopt;
    if (!limit)
        return std::nullopt;
    return std::pair(_endgameTable.window(), *limit);
}

GameTable::Act GameTable::_endgameOutcome(const QString& event, int colour, const EndgameTable::Outcome& outcome)
{
    if (outcome.refusal)
        return _refuse(*outcome.refusal);
    // This has to come before the plain finish below: the status stays "negotiation" and the game
    // goes on waiting until "confirm" or "back".
    if (outcome.result && _recorderId != 0) {
        // The recorder confirms what the endgame gave before it is recorded.
        _endgameTable.settle();
        _holdResult(RelayEndgame::agreed(*outcome.result), u"eg"_s);
        return {std::nullopt, event, Json(), false, colour};
    }
    if (outcome.result) {
        if (outcome.captures)
            std::tie(_capBlack, _capWhite) = *outcome.captures;
        return _finish(event, colour, *outcome.result);
    }
    if (outcome.resumeTurn) {
        // Play resumes from the stopped position; the endgame's marks are gone.
        _status = u"playing"_s;
        _inEndgame = false;
        // Without this the two passes that stopped play would still count, and a single new pass
        // would end it again.
        _passesInRow = 0;
        _turn = *outcome.resumeTurn;
    }
    return {std::nullopt, event, Json(), false, colour};
}

bool GameTable::unlimited(int colour) const
{
    // A lesson's teacher plays without a time limit.
    return (colour == 1 || colour == 2) && kvjson::stringOr(_setup.conds, "lesson_pro") == QLatin1String(_side(colour));
}

void GameTable::_spend(int colour, int elapsed)
{
    if (unlimited(colour))
        return;
    // Main time first; then the periods as the client's clock counts them: none used
    // within the first period, one more for each period (NHK: thinking unit) begun after it.
    const int fromMain = std::min(_main[colour], elapsed);
    _main[colour] -= fromMain;
    const int over = elapsed - fromMain;
    const int period = _setup.periodSec;
    // The first period has the same length under both methods; the ones after it are extraSec long
    // under "nhk" when that is set, and periodSec long otherwise.
    const int unit = _setup.timeMethod == u"nhk"_s && _setup.extraSec > 0 ? _setup.extraSec : period;
    if (period <= 0 || over < period || unit <= 0)
        return;
    // With 30 s periods, 65 s over gives 35 / 30 + 1 = 2 periods used, exactly 30 s gives 1, and
    // 29 s has already returned above. Reaching 0 here does not end the game; that takes the
    // "timeout" action.
    const int used = (over - period) / unit + 1;
    _periods[colour] = std::max(0, _periods[colour] - used);
}

void GameTable::_replay()
{
    // The position is built from nothing, as captures and the ko point cannot be undone by lifting
    // one stone.
    _board = QList<int>(_setup.size * _setup.size, 0);
    for (int p : _setupBlack)
        _board[p] = 1;
    _koPoint = -1;
    _capBlack = _capWhite = 0;
    _passesInRow = 0;
    _turn = _setupBlack.isEmpty() ? 1 : 2;
    for (const Move& m : _moves) {
        if (m.x >= 0) {
            // These moves were accepted in this order from this same start, so the board is taken
            // without asking whether the move was allowed.
            const go_rules::PlayResult played = go_rules::play(_board, _setup.size, m.x, m.y, m.colour, _koPoint);
            _board = *played.board;
            _koPoint = played.koPoint;
            (m.colour == 1 ? _capBlack : _capWhite) += int(played.captured.size());
            _passesInRow = 0;
        } else {
            _koPoint = -1;
            ++_passesInRow;
        }
        // Taken from the colour of the move rather than by alternating, since play resumed after
        // the endgame may go on with either side.
        _turn = 3 - m.colour;
    }
}

Json GameTable::_conds() const
{
    // The given conditions are the base and the set-up's own values are written over them, so the
    // two cannot disagree on size, komi or time.
    Json conds = _setup.conds.is_object() ? _setup.conds : Json::object();
    const bool nhk = _setup.timeMethod == u"nhk"_s;
    conds["size"] = _setup.size;
    conds["komi"] = _number(_setup.komi);
    conds["handicap"] = _setup.handicap;
    conds["time_method"] = kvjson::fromQString(_setup.timeMethod);
    conds["main_time"] = _setup.mainSec;
    conds["byoyomi"] = _setup.periodSec;
    if (nhk) {
        conds["think_time"] = _setup.extraSec;
        conds["think_number"] = _setup.periods;
    } else {
        conds["byoyomi_periods"] = _setup.periods;
    }
    return conds;
}

Json GameTable::listed() const
{
    Json row = Json::object();
    row["size"] = _setup.size;
    row["handicap"] = _setup.handicap;
    row["komi"] = _number(_setup.komi);
    row["time_method"] = kvjson::fromQString(_setup.timeMethod);
    row["moves"] = moveCount();
    row["observers"] = observerCount();
    row["finished"] = _status == u"finished"_s;
    for (const int c : {1, 2}) {
        const std::string side = _side(c);
        row[side + "_conn"] = _present[c] || !_arrived[c];  // one not yet come has no line to lose
        row[side + "_not_arrived"] = !_arrived[c];
    }
    return row;
}

Json GameTable::state() const
{
    const auto player = [](const QString& name, qint64 rank, const QString& label) {
        return Json{{"name", kvjson::fromQString(name)}, {"rank", rank}, {"rank_label", kvjson::fromQString(label)}};
    };
    Json players{{"black", player(_setup.blackName, _setup.blackRank, _setup.blackRankLabel)},
                 {"white", player(_setup.whiteName, _setup.whiteRank, _setup.whiteRankLabel)}};
    const auto presence = [this](int c) {
        // What is left of the allowance for a lost line, in whole seconds: the time lost
        // before and that of a line lost now, which stands still once the game is over.
        qint64 down = _downMs[c];
        if (_downSinceMs[c])
            down += std::max<qint64>(0, _endedAtMs.value_or(Clock::current().monotonicMs()) - *_downSinceMs[c]);
        const qint64 remaining = std::max<qint64>(0, kLineLossSec - down / 1000);
        Json p{{"disconnected", _arrived[c] && !_present[c]}, {"disc_remaining", remaining}, {"not_arrived", !_arrived[c]}};
        if (_lateSinceMs[c] && _status == u"playing"_s) {
            // The main time as of now and what is left of the allowance: the room runs the
            // clock down from them until the next state.
            p["late_main"] = _main[c] - _lateCharge(c);
            p["late_mult"] = kLateMult;
            p["late_wait"] = std::max<qint64>(0, kLateWaitSec - _lateSec(c));
        }
        return p;
    };
    Json observers = Json::array();
    for (const Json& standing : _standingObservers)
        observers.push_back(standing);
    for (const QString& name : _observers)
        observers.push_back(Json{{"name", kvjson::fromQString(name)}, {"rank", 0}, {"rank_label", ""}});
    Json archive = honpu()["moves"];

    Json s = Json::object();
    s["board"] = tableInts(_board);
    s["size"] = _setup.size;
    s["turn"] = _turn;
    s["status"] = kvjson::fromQString(_status);
    s["cap_black"] = _capBlack;
    s["cap_white"] = _capWhite;
    if (_result)
        s["result"] = *_result;
    if (_inEndgame)
        s["endgame"] = _endgameTable.json();
    // A recorded game's main times as its turn began (the venue's clocks).
    const auto main = [this](int c) { return _recorderId != 0 ? int(_clock.turnStartMs(c) / 1000) : _main[c]; };
    s["clock"] = Json{{"black", {{"main", main(1)}, {"periods", _periods[1]}}},
                      {"white", {{"main", main(2)}, {"periods", _periods[2]}}},
                      {"period_sec", _setup.periodSec},
                      {"extra_sec", _setup.extraSec},
                      {"unlimited", {{"black", unlimited(1)}, {"white", unlimited(2)}}}};
    s["move_no"] = int(_moves.size());
    s["komi"] = _number(_setup.komi);
    s["handicap"] = _setup.handicap;
    s["time_method"] = kvjson::fromQString(_setup.timeMethod);
    if (_setup.room)
        s["room"] = *_setup.room;
    if (!_setup.eventTitle.isEmpty())
        s["event_title"] = kvjson::fromQString(_setup.eventTitle);
    s["conds"] = _conds();
    s["players"] = players;
    s["presence"] = Json{{"black", presence(1)}, {"white", presence(2)}};
    s["observers"] = observers;
    // Outside a start by the players both sides are reported as having pressed, with the start
    // disabled.
    if (_status == u"pregame"_s && !_setup.relay) {
        Json start{{"enabled", startEnabled()}, {"pressed", tableInts(_startPressed)}};
        if (_startDeadlineMs)
            start["remain"] = _secondsLeft(*_startDeadlineMs);
        if (_fixedStartMs) {
            // An event game: the time to its fixed start, then the grace for 開始.
            s["late"] = Json{{"start_remain", _secondsLeft(*_fixedStartMs)}, {"waiting", false}};
            if (_fixedStartPassed())
                start["grace_remain"] = _secondsLeft(*_fixedStartMs + kEventGraceSec * 1000);
            if (_fixedStartPassed() && !startEnabled())
                start["why"] = kvjson::fromQString(kTableOpponentAway);
        }
        s["start"] = start;
    } else {
        s["start"] = Json{{"pressed", Json::array({1, 2})}, {"enabled", false}};
    }
    if (_status == u"playing"_s && lateWaiting())
        s["late"] = Json{{"waiting", true}};
    if (_status == u"setup"_s && _setupDeadlineMs)
        s["setup_remain"] = _secondsLeft(*_setupDeadlineMs);
    s["repeat"] = Json{{"count", 1}};
    if (_noResultOffer)
        s["no_result_offer"] = *_noResultOffer;
    s["archive_moves"] = archive;
    if (_setup.relay)
        s["relay"] = _relay();
    return s;
}

Json GameTable::_relay() const
{
    // While a result waits for the recorder's confirmation the clocks stand, as in a pause,
    // and the watchers are told that the result is being checked.
    Json relay{{"paused", _paused || _recPending.has_value()},
               {"rec", true},
               {"periods_max", _setup.periods},
               {"actors", tableInts(_relayEg.actors(_endgameTable, _status == u"negotiation"_s))},
               {"reopens", 0},
               {"stop_undo", _relayEg.stopUndo(_status == u"negotiation"_s && !_recPending)}};
    // The venue's clock is run by the recorder's entries, so without a recorder its times are left
    // out.
    if (_recorderId == 0)
        return relay;
    const qint64 now = Clock::current().monotonicMs();
    relay["main_ms"] = Json{{"black", _clock.mainMs(1, now)}, {"white", _clock.mainMs(2, now)}};
    if (_status == u"playing"_s)
        relay["turn_elapsed"] = _clock.usedMs(now) / 1000;
    if (const std::optional<qint64> paused = _clock.pausedMs(now))
        relay["paused_ms"] = *paused;
    // Tells who passed last, and is left out when the last move was a stone.
    if (!_moves.isEmpty() && _moves.last().x < 0)
        relay["last_pass"] = _moves.last().colour;
    if (_recPending) {
        relay["rec_pending"] = *_recPending;
        relay["rec_checking"] = true;
    }
    return relay;
}

Json GameTable::honpu() const
{
    Json moves = Json::array();
    for (const Move& m : _moves) {
        // A stone becomes ["B", 3, 15]; a pass carries the colour alone, as ["W"].
        Json entry = Json::array({m.colour == 1 ? "B" : "W"});
        if (m.x >= 0) {
            entry.push_back(m.x);
            entry.push_back(m.y);
        }
        moves.push_back(entry);
    }
    return Json{{"moves", moves},
                {"size", _setup.size},
                {"setup_black", movesJson(_setupBlack, _setup.size)},
                {"setup_white", Json::array()}};
}

Json GameTable::movesSince(int firstNo) const
{
    Json entries = Json::array();
    // Move numbers start at 1 and indexes at 0: of five moves, firstNo 4 starts at index 3 and
    // gives numbers 4 and 5. Zero or less gives the whole list, and a number past the end an empty
    // one.
    for (qsizetype i = std::max(firstNo, 1) - 1; i < _moves.size(); ++i) {
        const Move& m = _moves[i];
        Json entry = m.x >= 0 ? Json{{"color", m.colour}, {"x", m.x}, {"y", m.y}}
                              : Json{{"color", m.colour}, {"pass", true}};
        entry["no"] = int(i + 1);
        entries.push_back(entry);
    }
    return entries;
}

GameTable::Act GameTable::_refuse(const QString& text)
{
    // The text in first place is what marks an Act as refused; callers test it before they go on.
    return {text, {}, {}};
}

Json GameTable::_number(double value)
{
    // A whole komi such as 7.0 is written as 7, while 6.5 stays a fraction. The bound keeps the
    // conversion to an integer within range.
    return value == std::trunc(value) && std::abs(value) < 1e9 ? Json(qint64(value)) : Json(value);
}
