/*
 * Runs one open game board between the game link and the views. start() takes over what the
 * session already holds, then subscribes to its streams, lends the session hooks about the pen and
 * the confirmation, and starts the ticker; dispose() takes these down again. Arriving states, chat
 * and events change the room's state and emit changed() with the parts to repaint. A press goes
 * from pointerDown() into a MoveAttempt driven by its own loop, and pointerUp() sends the move if
 * the attempt decided. A hold told to the server is remembered in _holdSent until the ticker or
 * dispose() releases it.
 */
#include "net/game/game_room.h"

#include "engine/review_275.h"
#include "net/game/game_room_guidance.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "util/json/json.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool designatedLine(const Json& line)
{
    return kvjson::stringOr(line, "scope", u"all"_s) == u"designate"_s;
}

}  // namespace

// The base class reads opponentName before args is moved into _args; bases are initialised first,
// so this order holds.
GameRoom::GameRoom(GameSession& session, Args args, QObject* parent)
    : QObject(parent),
      GameRoomState(session.color(), args.opponentName),
      _session(session),
      _client(&session.client()),
      _args(std::move(args))
{
    GameConfirmations::Hooks hooks;
    hooks.shown = [this] { return shown(); };
    hooks.progressText = [this] { return progressTimer(); };
    hooks.changed = [this] { emit changed(framePart | clockPart); };
    // A hold sent by a confirmation sets the same flag as a pen press, so _syncHoldOff() and
    // dispose() release either kind.
    hooks.holdSent = [this] { _holdSent = true; };
    hooks.closed = [this] { confirmationsClosed(); };
    hooks.lessonExtend = _args.lessonExtend;
    _confirms = new GameConfirmations(session, *this, _args.confirmDialog, std::move(hooks), this);
}

GameRoom::~GameRoom()
{
    // The hooks lent to the session capture this room, so they have to be gone before it is
    // destroyed; after an earlier dispose() this does nothing.
    dispose();
}

template <class Sender, class Signal, class Handler>
void GameRoom::_subscribe(const Sender* sender, Signal signal, Handler handler)
{
    _subscriptions.push_back(QObject::connect(
        sender, signal, this,
        [this, handler](const auto&... values) {
            // Queued calls run later from the event loop, and one already posted can still arrive
            // after its connection is cut, so the room is checked again on delivery.
            if (shown())
                (this->*handler)(values...);
        },
        Qt::QueuedConnection));
}

void GameRoom::start()
{
    if (_started || _disposed)
        return;
    _started = true;
    _askCommunity();
    _inputMode = InputMode::pen;

    const qint64 now = Clock::current().monotonicMs();
    if (const std::optional<GameState>& first = _session.state()) {
        // Counted from its arrival, not from now: the member may come back to the board
        // long after it came, and its allowances have been running all along. So has an
        // endgame window, which later states of it do not open again. The lost lines
        // went in an order that only the states before it told.
        const qint64 arrivedAt = _session.stateAt().value_or(now);
        adoptFirstState(*first, arrivedAt, _session.lostLines());
        _syncCountdown(*first, _session.egWindowAt().value_or(arrivedAt));
        _confirms->adoptOffer(first->noResultOffer);
        _noResultRecheck = true;
        // Runs once the event loop is back, after the subscriptions and hooks below are in place,
        // and reads _state at that moment, which may be newer than the first state. Nothing
        // happens if the recheck flag was cleared meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (shown() && _noResultRecheck && _state)
                _handleNoResult(*_state);
        });
        if (_args.autoOpenReview && !_autoReviewDone)
            _scheduleAutoReview();
    }
    // The member's own line may be down already: the room takes the outage as it would
    // have had it been open when the line went, counted from then. Nothing is told.
    if (_session.gaveUp() || !_session.online())
        applyConnection(_session.gaveUp() ? u"gave_up"_s : u"reconnecting"_s, _client->noGameError(),
                        _session.outageStart().value_or(now));
    // So may the game be gone: the room says so, as it did when the server told it.
    if (_session.noGame())
        applyConnection(u"no_game"_s, _client->noGameError(), now);
    // A designated line heard while the room was closed turns designated chat on for a
    // watcher, as it would have had the room been open. A player's may have come during
    // play, when it turns nothing on, and nothing tells when it came.
    if (isObserver() && std::ranges::any_of(_session.chatLog(), designatedLine))
        _designation.setModeOn();

    _subscribe(_client, &RealtimeClient::states, &GameRoom::_onState);
    _subscribe(_client, &RealtimeClient::errors, &GameRoom::_onError);
    _subscribe(_client, &RealtimeClient::chat, &GameRoom::_onChat);
    _subscribe(&_session, &GameSession::info, &GameRoom::_onInfo);
    _subscribe(_client, &RealtimeClient::reviewInvites, &GameRoom::_onReviewInvite);
    _subscribe(_client, &RealtimeClient::status, &GameRoom::_onStatus);
    _subscribe(_client, &RealtimeClient::moveEvents, &GameRoom::_onMoveEvent);

    _setHooks();
    _ticker = Clock::current().periodic(kTickMs, this, [this] { _onTick(); });
}

void GameRoom::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _egTimer.cancel();
    _ticker.cancel();
    _pressLoop.cancel();
    for (const QMetaObject::Connection& c : _subscriptions)
        QObject::disconnect(c);
    _subscriptions.clear();
    // A room that was not started has lent no hooks, and clearing here could wipe those of another
    // room on the same session.
    if (_started)
        _clearHooks();
    _attempt.reset();
    _pointerId.reset();
    // The ticker that normally releases the hold is cancelled by now, so a hold still standing has
    // to be ended here.
    if (_holdSent) {
        _holdSent = false;
        _client->sendHold(false);
    }
}

void GameRoom::_askCommunity()
{
    if (_args.apiBase.isEmpty())
        return;
    _community = new KvCommunityClient(_args.apiBase, _args.token, this);
    _community->form().then(this, [this](const KvCommunityForm& form) {
        if (!shown())
            return;
        _cmForm = form;
        emit changed(framePart);
    });
}

void GameRoom::_setHooks()
{
    _session.screenHolds = [this] { return holdingNow() || (_confirmOpen && _confirmOpenedAt.has_value()); };
    _session.penDownAt = [this]() -> std::optional<qint64> { return holdingNow() ? _pressAt : std::nullopt; };
    _session.confirmOpenedAt = [this]() -> std::optional<qint64> {
        return _confirmOpen ? _confirmOpenedAt : std::nullopt;
    };
}

void GameRoom::_clearHooks()
{
    _session.screenHolds = nullptr;
    _session.penDownAt = nullptr;
    _session.confirmOpenedAt = nullptr;
}

// Streams.

void GameRoom::_onState(const GameState& state)
{
    // Handled first because applyState() takes the resulting notice text along with the state.
    const QString noResultNotice = _handleNoResult(state);
    const qint64 now = Clock::current().monotonicMs();
    if (applyState(state, now, noResultNotice))
        emit notice(kReopenSnack, 15'000);
    _designation.keepObservers(state.observers);
    _syncCountdown(state, now);
    emit changed(allParts);
    if (_args.autoOpenReview && !_autoReviewDone)
        _scheduleAutoReview();
}

QString GameRoom::_handleNoResult(const GameState& state)
{
    return _confirms->handleNoResult(state);
}

void GameRoom::_onError(const QString& text)
{
    _status = text;
    emit changed(framePart);
    _confirms->retryAfterEvent();
}

// The session, which heard the line first, keeps it.
void GameRoom::_onChat(const Json& line)
{
    // A designated line turns designated chat on where the member may designate.
    if (designatedLine(line) && canDesignate())
        _designation.setModeOn();
    emit changed(chatPart);
}

const QList<Json>& GameRoom::chatMessages() const
{
    return _session.chatLog();
}

qint64 GameRoom::chatDropped() const
{
    return _session.chatDropped();
}

void GameRoom::clearChat()
{
    _session.clearChatLog();
    emit changed(chatPart);
}

bool GameRoom::canDesignate() const
{
    // Watchers may designate throughout; a player may once the game is finished, and not before
    // the first state has come.
    return isObserver() || (_state && _state->status == u"finished"_s);
}

void GameRoom::_onInfo(const QString& text)
{
    _status = text;
    emit changed(framePart);
}

void GameRoom::_onStatus(const QString& status)
{
    if (applyConnection(status, _client->noGameError(), Clock::current().monotonicMs()))
        emit changed(framePart | clockPart);
}

void GameRoom::_onMoveEvent(const Json& event)
{
    if (applyMoveEvent(event))
        emit changed(framePart);
}

void GameRoom::_onReviewInvite(const Json& invite)
{
    if (!_state || _reviewOpen)
        return;
    if (_confirmOpen) {
        // One invite is kept while a confirmation is open, the latest replacing an earlier one;
        // confirmationsClosed() puts it through this method again.
        _pendingInvite = invite;
        return;
    }
    const Json* by = kvjson::member(invite, "by");
    const QString inviter = by ? kvjson::textFormOrNone(*by).value_or(QString()) : QString();
    if (!review_275::ktShowInvite(inviter, gEnvSettings().guideDisabled, isObserver(), _args.myName))
        return;
    const Json* phaseValue = kvjson::member(invite, "phase");
    const QString phase = phaseValue ? kvjson::textFormOrNone(*phaseValue).value_or(u"post"_s) : u"post"_s;
    emit reviewAsked(review_275::ktInviteLaunchKey(isObserver(), phase), phase, true);
}

void GameRoom::confirmationsClosed()
{
    if (!shown() || !_pendingInvite)
        return;
    const Json invite = *_pendingInvite;
    // Emptied before the replay, because _onReviewInvite() may store the invite again if another
    // confirmation is open by then.
    _pendingInvite.reset();
    _onReviewInvite(invite);
}

void GameRoom::_scheduleAutoReview()
{
    // Set when scheduling, not when firing: a second state arriving before the event loop runs the
    // call would otherwise schedule it twice.
    _autoReviewDone = true;
    QTimer::singleShot(0, this, [this] {
        if (shown())
            emit autoReviewDue();
    });
}

// Timers.

void GameRoom::_syncCountdown(const GameState& state, qint64 openedAt)
{
    const std::optional<int> limit = realtime_game_screen::egCountdownLimit(state);
    const QString key = realtime_game_screen::egWindowKey(state.endgame);
    if (!limit) {
        _egTimer.cancel();
        _egLeft.reset();
        // The key is recorded even without a countdown, so that the next state is compared with
        // the latest endgame.
        _egWindowKey = key;
        return;
    }
    if (!realtime_game_screen::egOpensWindow(key, _egWindowKey, _egTimer.isActive()))
        return;
    _egWindowKey = key;
    const auto tick = [this] {
        if (!shown())
            return;
        // The count stops at 0; the timer itself goes on until something cancels or replaces it.
        if (_egLeft && *_egLeft > 0)
            _egLeft = *_egLeft - 1;
        emit changed(clockPart);
    };
    // A window opened before the room (the member comes back to the board) shows what is
    // left of it, and its seconds fall when they would have in a room open all along.
    const qint64 elapsed = std::max<qint64>(Clock::current().monotonicMs() - openedAt, 0);
    // With a limit of 60 and a window opened 12,300 ms ago, 48 seconds are left, the first tick
    // comes after 700 ms and shows 47, and later ones follow at 1000 ms. A window older than its
    // limit starts at 0.
    _egLeft = int(std::max<qint64>(*limit - elapsed / 1000, 0));
    const qint64 toNextSecond = 1000 - elapsed % 1000;
    if (toNextSecond == 1000) {
        _egTimer = Clock::current().periodic(1000, this, tick);
        return;
    }
    _egTimer = Clock::current().singleShot(toNextSecond, this, [this, tick] {
        if (!shown())
            return;
        tick();
        // Replaces the spent single shot in the same member, so cancelling _egTimer stops the
        // countdown in either phase.
        _egTimer = Clock::current().periodic(1000, this, tick);
    });
}

void GameRoom::_onTick()
{
    // Comes before the shown() test, so a hold is released even while the board is not shown.
    _syncHoldOff();
    if (!shown())
        return;
    const bool lineDown = _state
        && ((_state->blackPresence && _state->blackPresence->disconnected)
            || (_state->whitePresence && _state->whitePresence->disconnected));
    if (!(playing() || pregame() || setupPhase() || lineDown || _offline))
        return;
    // The key joins the session's clock second with the wall clock's second; a repaint is asked
    // for when one of them turns, not at each tick.
    const QString key =
        _session.clockSecondKey() + u'/' + QString::number(Clock::current().now().time().second());
    if (key == _clockKey)
        return;
    _clockKey = key;
    emit changed(clockPart);
}

void GameRoom::_syncHoldOff()
{
    // holdingNow() also turns false once a press outlasts kHoldCapMs, so an overlong press loses
    // its hold although the stone is still down. An open confirmation keeps the hold going after
    // the press has ended.
    if (!_holdSent || holdingNow() || _confirmOpen)
        return;
    _holdSent = false;
    _client->sendHold(false);
}

void GameRoom::retryLine()
{
    if (!shown())
        return;
    _gaveUp = false;
    _status = kReconnecting;
    emit changed(framePart);
    _client->retryNow();
}

// What the board shows.

realtime_game_screen::BoardView GameRoom::boardView() const
{
    return realtime_game_screen::boardView(_state, _size, _session.moves(), color());
}

std::optional<Pt> GameRoom::ghost() const
{
    if (!_attempt || negotiating() || _inputMode != InputMode::pen || !ghostOpacity())
        return std::nullopt;
    return _attempt->currentPt();
}

std::optional<int> GameRoom::ghostOpacity() const
{
    return _attempt ? _attempt->ghostOpacity() : std::nullopt;
}

bool GameRoom::holdingNow() const
{
    // _pressAt outlives the press, so _attempt tells whether one is under way; the cap ends the
    // hold of a press that goes on too long.
    return _attempt && _pressAt && Clock::current().monotonicMs() - *_pressAt <= kHoldCapMs;
}

QString GameRoom::progressTimer() const
{
    return GameRoomState::progressTimer(Clock::current().monotonicMs(), _session.clock().turnStartAt(),
                                        _session.progressElapsedSec());
}

GameRoomState::SideInfo GameRoom::sideInfoOf(int colour) const
{
    return sideInfo(colour, _session.displayClock(colour), Clock::current().monotonicMs());
}

// Board input.

void GameRoom::pointerDown(int pointer, std::optional<Pt> point, bool secondary)
{
    if (!shown())
        return;
    // The phase decides what a touch means: nothing before the game, a tap in setup or
    // negotiation, else a press. Taps act at once and take no pointer.
    if (pregame())
        return;
    if (setupPhase()) {
        _setupTap(point);
        return;
    }
    if (negotiating()) {
        _negTap(point, secondary);
        return;
    }
    // The first pointer owns the board until its up or cancel; further fingers are ignored
    // meanwhile.
    if (_pointerId)
        return;
    _pointerId = pointer;
    if (_inputMode == InputMode::pen)
        _penDown(point);
}

void GameRoom::_setupTap(std::optional<Pt> point)
{
    if (!_state)
        return;
    const realtime_game_screen::BoardTap tap = realtime_game_screen::setupTap(*_state, color(), point);
    if (tap.kind == realtime_game_screen::BoardTap::Kind::status) {
        _status = tap.status;
        emit changed(framePart);
    }
    realtime_game_screen::sendTap(*_client, tap);
}

void GameRoom::_negTap(std::optional<Pt> point, bool secondary)
{
    if (!_state)
        return;
    const realtime_game_screen::BoardTap tap =
        realtime_game_screen::egTap(*_state, color(), _ownSide, secondary, point, egCalcMine());
    if (tap.kind == realtime_game_screen::BoardTap::Kind::status) {
        _status = tap.status;
        emit changed(framePart);
    }
    realtime_game_screen::sendTap(*_client, tap);
}

// The endgame controls.

bool GameRoom::egCalcMine() const
{
    return !isObserver() && _state && _state->endgame && realtime_game_screen::egCalcMine(*_state->endgame, color());
}

bool GameRoom::egResultVisible() const
{
    if (!_state || !_state->endgame)
        return false;
    const EndgameSnapshot& eg = *_state->endgame;
    return realtime_game_screen::egResultVisible(!isObserver() && eg.proposer == color(), eg.assentRequired,
                                                 eg.assented, egCalcMine(), eg.correcting, eg.egState, isObserver());
}

realtime_game_screen::EgControls GameRoom::egControls() const
{
    if (isObserver() || !negotiating() || !_state->endgame)
        return {};
    return realtime_game_screen::egControls(*_state->endgame, color(), egCalcMine());
}

void GameRoom::egAction(realtime_game_screen::EgAction action)
{
    if (!shown())
        return;
    realtime_game_screen::sendEgAction(*_client, action, _ownSide);
}

void GameRoom::setOwnSide(bool own)
{
    if (!shown() || own == _ownSide)
        return;
    // Going over to the opponent's side needs the controls to allow it; the way back to one's own
    // side has no such condition.
    if (!own && !egControls().oppAllowed)
        return;
    _ownSide = own;
    emit changed(framePart);
}

QList<game_view_parts::GvMsgLine> GameRoom::messageLines() const
{
    realtime_game_screen::GuideFacts facts;
    facts.state = _state ? &*_state : nullptr;
    facts.colour = color();
    facts.calcMine = egCalcMine();
    facts.resultVisible = egResultVisible();
    facts.status = _status;
    facts.reopenNotice = _reopenNotice;
    facts.reopenMyTurn = _reopenMyTurn;
    facts.passNotice = _passNotice;
    facts.sinceState = elapsedSinceState(Clock::current().monotonicMs());
    if (_state && _state->status == u"finished"_s && _state->result)
        facts.resultMessage = _session.resultMessage(*_state->result);
    return realtime_game_screen::messageLines(facts);
}

void GameRoom::_penDown(std::optional<Pt> point)
{
    if (!myTurn()) {
        _status = u"貴方の手番ではありません"_s;
        emit changed(framePart);
        return;
    }
    if (!point)
        return;
    // The turn test above also stands in for a check that there is a state: _state is dereferenced
    // here without one.
    if (_state->stoneAt(point->x, point->y) != 0) {
        _status = u"すでに石があります"_s;
        emit changed(framePart);
        return;
    }
    const qint64 now = Clock::current().monotonicMs();
    // One reading serves as both the zero of the attempt's own time and the start of the hold cap,
    // so the two agree.
    _pressWatchStart = now;
    _pressAt = now;
    _thinkMsAtPress = _session.thinkElapsedMs();
    _sendHoldOn();
    _attempt = MoveAttempt::forRoom(_args.kids, gEnvSettings().moveInvalidSec);
    _attempt->down(*point);
    _status.clear();
    emit changed(boardPart | framePart);
    _pressLoop = Clock::current().periodic(kPressLoopMs, this, [this] { _tickLoop(); });
}

void GameRoom::_sendHoldOn()
{
    if (!myTurn())
        return;
    _holdSent = true;
    _client->sendHold(true, _thinkMsAtPress, kHoldCapMs);
}

void GameRoom::_tickLoop()
{
    // The loop ends itself when the attempt is gone or has left the pressing and armed states.
    if (!shown() || !_attempt
        || (_attempt->state() != MoveState::pressing && _attempt->state() != MoveState::armed)) {
        _pressLoop.cancel();
        return;
    }
    _attempt->tick(_now());
    if (_attempt->state() == MoveState::cancelled) {
        // The reason is read before _endPress() destroys the attempt. The pointer stays taken
        // until it is lifted, so the same touch cannot start a new press.
        _status = u"着手キャンセル："_s + _attempt->result().message.value_or(QString());
        _endPress();
        emit changed(boardPart | framePart);
        return;
    }
    emit changed(boardPart);
}

void GameRoom::pointerMove(int pointer, std::optional<Pt> point)
{
    if (!shown() || _pointerId != pointer || _inputMode != InputMode::pen)
        return;
    _onMoveDrag(point);
}

void GameRoom::_onMoveDrag(std::optional<Pt> point)
{
    // A drag without a point leaves the attempt where it last was.
    if (!_attempt || negotiating() || !point)
        return;
    _attempt->move(*point, _now());
    emit changed(boardPart);
}

void GameRoom::pointerUp(int pointer)
{
    if (!shown() || _pointerId != pointer)
        return;
    _pointerId.reset();
    if (_inputMode == InputMode::pen)
        _onUp();
}

void GameRoom::_onUp()
{
    if (!_attempt)
        return;
    _attempt->up(_now());
    // An attempt that is neither decided nor cancelled ends without a move and leaves the status
    // as it was.
    if (_attempt->state() == MoveState::decided && _attempt->result().point) {
        const Pt p = *_attempt->result().point;
        // The think time at the press: the clock stood still while the stone was held.
        _client->sendMove(p.x, p.y, int(_thinkMsAtPress / 1000));
        // Has to precede _endPress(): holdingNow() needs the attempt, and without it the press
        // time would be lost. Once the cap has passed, none is given either.
        _session.markMoveSent(holdingNow() ? _pressAt : std::nullopt);
        // Points count from 0 and are shown from 1: point (3,15) reads (4,16).
        _status = u"着手送信 (%1,%2)"_s.arg(p.x + 1).arg(p.y + 1);
    } else if (_attempt->state() == MoveState::cancelled) {
        _status = u"着手キャンセル："_s + _attempt->result().message.value_or(QString());
    }
    _endPress();
    emit changed(boardPart | framePart);
}

void GameRoom::pointerCancel(int pointer)
{
    if (!shown() || _pointerId != pointer)
        return;
    _pointerId.reset();
    // The loop may have cancelled the attempt already; its message then stays.
    if (!_attempt)
        return;
    _endPress();
    _status = u"着手キャンセル（入力中断）"_s;
    emit changed(boardPart | framePart);
}

void GameRoom::_endPress()
{
    // Leaves _holdSent alone; the ticker ends the hold unless a confirmation has opened by then.
    _attempt.reset();
    _pressLoop.cancel();
}

qint64 GameRoom::_now() const
{
    return Clock::current().monotonicMs() - _pressWatchStart;
}
