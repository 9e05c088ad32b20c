/*
 * Runs yes-or-no questions for a game room and turns the answers into client messages. An outgoing
 * action passes through _confirmed, which opens the dialog by way of withConfirmHold and runs its
 * callback only on a yes while the room is shown. The opponent's offer enters through
 * handleNoResult and is either asked at once or left pending; queued steps pick a pending one up
 * later. Both paths share the nesting counter and the think time captured at opening, which must
 * be set before a send callback reads it.
 */
#include "net/game/game_confirmations.h"

#include "net/game/game_room_state.h"
#include "net/game/game_session.h"
#include "net/game/game_state.h"
#include "net/game/realtime_client.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <memory>

using confirm_actions::ConfirmAction;
using confirm_actions::ConfirmAsk;

// Session and room are kept by reference, so both must outlive this object.
GameConfirmations::GameConfirmations(GameSession& session, GameRoomState& room, Dialog dialog, Hooks hooks,
                                     QObject* parent)
    : QObject(parent), _session(session), _room(room), _dialog(std::move(dialog)), _hooks(std::move(hooks))
{
}

void GameConfirmations::_changed()
{
    // Hooks are optional, and calling an empty std::function throws, hence the test.
    if (_hooks.changed)
        _hooks.changed();
}

void GameConfirmations::_setStatus(const QString& text)
{
    _room._status = text;
    _changed();
}

Pending<ConfirmResult> GameConfirmations::withConfirmHold(const ConfirmAsk& ask)
{
    // Only an enter() that returns true records the opening and sends a hold; otherwise the dialog
    // leaves the figures already stored untouched.
    if (_confirmNest.enter()) {
        const bool myTurn = _room.myTurn();
        std::optional<QString> progress;
        if (myTurn)
            progress = _room._state && _hooks.progressText ? _hooks.progressText() : QStringLiteral("00:00");
        _room._confirmOpen = true;
        // Off turn there is no opening time and the think time below is 0, so a resignation
        // confirmed then reports 0 seconds of thinking.
        _room._confirmOpenedAt = myTurn ? std::optional(Clock::current().monotonicMs()) : std::nullopt;
        _room._confirmProgress = progress;
        _confirmThinkMs = myTurn ? _session.thinkElapsedMs() : 0;
        _changed();
        if (myTurn)
            _sendConfirmHoldOn(ask.seconds);
    }
    auto answered = std::make_shared<Promise<ConfirmResult>>();
    Pending<ConfirmResult> asked = _dialog ? _dialog(ask) : Pending<ConfirmResult>::resolved({});
    asked.onDone(this, [this, answered](const Outcome<ConfirmResult>& outcome) {
        // leave() stands first so that the nesting count is given back even when the room is no
        // longer shown.
        if (_confirmNest.leave() && _shown()) {
            _room._confirmOpen = false;
            _room._confirmProgress.reset();
            _changed();
            _later(&GameConfirmations::_afterConfirmClosed322);
        }
        // Forwarded whether or not the room is shown, so callers test _shown() themselves. The
        // step queued above runs only after this.
        answered->complete(outcome);
    });
    return answered->pending();
}

void GameConfirmations::_sendConfirmHoldOn(int seconds)
{
    // The caller tested the turn too, but the changed hook has run since.
    if (!_room.myTurn())
        return;
    if (_hooks.holdSent)
        _hooks.holdSent();
    _session.client().sendConfirmHold(confirm_actions::confirmHoldCapMs(seconds), _confirmThinkMs);
}

void GameConfirmations::_markConfirmSent()
{
    // Passes an empty time when the dialog was opened off turn.
    _session.markMoveSent(_room._confirmOpenedAt);
}

void GameConfirmations::_confirmed(ConfirmAction action, std::function<void(const ConfirmResult&)> onYes)
{
    withConfirmHold(confirm_actions::confirmAsk(action)).then(this, [this, onYes](const ConfirmResult& result) {
        if (result.yes && _shown())
            onYes(result);
    });
}

void GameConfirmations::doResign()
{
    _confirmed(ConfirmAction::resign, [this](const ConfirmResult& result) {
        // elapsedSec comes from the dialog, while the think time is the stored one, which closing
        // the dialog does not reset.
        _session.client().sendResign(result.elapsedSec, confirm_actions::wholeSeconds(_confirmThinkMs));
        _markConfirmSent();
    });
}

void GameConfirmations::doPass()
{
    _confirmed(ConfirmAction::pass, [this](const ConfirmResult& result) {
        _session.client().sendPass(result.elapsedSec, confirm_actions::wholeSeconds(_confirmThinkMs));
        _markConfirmSent();
    });
}

void GameConfirmations::doArbitration()
{
    _confirmed(ConfirmAction::arbitration, [this](const ConfirmResult& result) {
        _session.client().sendArbitration(result.elapsedSec, confirm_actions::wholeSeconds(_confirmThinkMs));
        _markConfirmSent();
    });
}

void GameConfirmations::doNoResultOffer()
{
    // Carries no times and does not mark a move as sent, unlike the three actions above.
    _confirmed(ConfirmAction::noResultOffer, [this](const ConfirmResult&) { _session.client().sendNoResultOffer(); });
}

void GameConfirmations::doLessonExtend()
{
    if (_extending)
        return;
    _confirmed(ConfirmAction::lessonExtend, [this](const ConfirmResult&) {
        // Set only after a yes, so a declined dialog leaves the extension available.
        _extending = true;
        _changed();
        Pending<std::optional<Json>> asked = _hooks.lessonExtend ? _hooks.lessonExtend()
                                                                 : Pending<std::optional<Json>>::resolved({});
        asked.onDone(this, [this](const Outcome<std::optional<Json>>& outcome) {
            if (!_shown())
                return;
            _extending = false;
            // A failed request reads as no answer.
            const std::optional<Json>* answer = outcome.ok() ? &outcome.value() : nullptr;
            // Null both for a failed request and for a successful one that holds no value; the
            // first star goes through the pointer, the second through the optional.
            const Json* map = answer && *answer ? &**answer : nullptr;
            _setStatus(confirm_actions::lessonExtendStatus(map));
        });
    });
}

QString GameConfirmations::handleNoResult(const GameState& state)
{
    QString notice;
    if (_noResultAskPending)
        _later(&GameConfirmations::_tryAskNoResultLater322);
    const std::optional<int> offer = state.noResultOffer;
    const std::optional<int> previous = _lastNoResultOffer;
    // Stored before any return, so an offer repeated in later states counts as unchanged and is
    // not announced twice.
    _lastNoResultOffer = offer;
    const bool recheck = _room._noResultRecheck;
    _room._noResultRecheck = false;
    const int colour = _room.color();
    const bool player = !_room.isObserver();
    const bool theirs = offer && *offer != colour;
    // A recheck concerns an offer already seen: with colour 1 and offer and previous both 2, the
    // equality test below would return without asking.
    if (recheck && !_noResultAsking && player && theirs) {
        _noResultAsking = true;
        _noResultAskPending = true;
        _later(&GameConfirmations::_tryAskNoResultLater322);
        return notice;
    }
    if (!player || offer == previous)
        return notice;
    if (offer == colour) {
        notice = confirm_actions::kNoResultOffered;
    } else if (theirs) {
        if (!_noResultAsking) {
            // Stays true from here through any waiting until the dialog is answered or the ask is
            // dropped, which keeps a second question from starting.
            _noResultAsking = true;
            if (_confirmNest.depth() == 0)
                _askNoResult();
            else
                _noResultAskPending = true;
        }
    } else if (previous == colour && state.status == u"playing") {
        // The offer is empty here, since any value would be ours or theirs. With colour 1,
        // previous 1 and no offer while playing, ours was turned down; in another status its
        // disappearance says nothing.
        notice = confirm_actions::kNoResultRefused;
    }
    if (!notice.isEmpty())
        _setStatus(notice);
    return notice;
}

void GameConfirmations::retryAfterEvent()
{
    if (_noResultAskPending)
        _later(&GameConfirmations::_tryAskNoResultLater322);
}

void GameConfirmations::_tryAskNoResultLater322()
{
    // Several of these steps can be queued at once; the first to settle the ask clears the flag
    // and the rest return here.
    if (!_noResultAskPending || !_shown())
        return;
    const std::optional<GameState>& state = _room._state;
    const NoResultAsk322 decision = confirm_nest_322::noResultAskLater322(
        _room.color(), state ? state->noResultOffer : std::nullopt, _session.clock().moveSentAt().has_value(),
        state ? state->status : QString(), _confirmNest.depth() > 0);
    // Waiting keeps both flags, so a later state, error text or closing dialog tries again.
    if (decision == NoResultAsk322::wait)
        return;
    _noResultAskPending = false;
    if (decision == NoResultAsk322::drop)
        _noResultAsking = false;
    else
        _askNoResult();
}

void GameConfirmations::_askNoResult()
{
    // Uses onDone rather than _confirmed because a no must be sent too, and a failure must still
    // clear the asking flag.
    withConfirmHold(confirm_actions::confirmAsk(ConfirmAction::noResultAnswer))
        .onDone(this, [this](const Outcome<ConfirmResult>& outcome) {
            _noResultAsking = false;
            if (!_shown())
                return;
            // Read when the answer arrives, not when the question was put: the offer may have gone
            // or the game ended meanwhile.
            const std::optional<GameState>& state = _room._state;
            if (!state || !state->noResultOffer || state->status != u"playing")
                return;
            // Tested before the outcome, so a dialog that failed while offline also leads to a new
            // question.
            if (_room._offline || !_session.online()) {
                _room._noResultRecheck = true;  // asked again on the next state
                return;
            }
            // A failed dialog is neither yes nor no, so nothing is sent.
            if (!outcome.ok())
                return;
            if (outcome.value().yes)
                _session.client().sendNoResultAccept();
            else
                _session.client().sendNoResultDecline();
        });
}

void GameConfirmations::_afterConfirmClosed322()
{
    // Another confirmation may have opened since this step was queued.
    if (!_shown() || _confirmNest.depth() > 0)
        return;
    _tryAskNoResultLater322();
    if (_hooks.closed)
        _hooks.closed();
}

void GameConfirmations::_later(void (GameConfirmations::*step)())
{
    // The handle is not kept, so a queued step cannot be called off from here; each step therefore
    // checks its conditions again when it runs.
    Clock::current().singleShot(0, this, [this, step] { (this->*step)(); }).detach();
}
