/*
 * Ties the game link to the recorder's state and turns the recorder's input into operations.
 * Incoming events go through _subscribe into the state handlers of RecorderState and then to
 * _touch, which gathers redraws. Outgoing operations go through _act, which drops them unless the
 * room is running and not blocked. start() has to come first, since input, ticks and events are
 * ignored while shown() is false; after dispose() the room cannot be started again.
 */
#include "net/game/recorder_room.h"

#include "net/game/realtime_client.h"
#include "net/game/rec_eg_logic.h"
#include "net/sound/kv_sound_bank.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;
using recorder_screen::RecControl;

// The base class reads roomId and fallbackTitle before args is moved into _args. _client takes its
// address from _args, not from the emptied args, and so relies on _args being declared before it.
RecorderRoom::RecorderRoom(Args args, QObject* parent)
    : QObject(parent),
      RecorderState(args.roomId, args.fallbackTitle),
      _args(std::move(args)),
      _client(new RealtimeClient(_args.gameUrl, this))
{
}

RecorderRoom::~RecorderRoom()
{
    dispose();
}

template <class Signal, class Handler>
void RecorderRoom::_subscribe(Signal signal, Handler handler)
{
    // A queued call that was already posted can still arrive after its connection is cut, so
    // shown() is tested at delivery and not only when the signal is sent.
    _subscriptions.push_back(QObject::connect(
        _client, signal, this,
        [this, handler](auto&&... args) {
            if (shown())
                handler(std::forward<decltype(args)>(args)...);
        },
        Qt::QueuedConnection));
}

void RecorderRoom::start()
{
    // _started is never set back, so a second call does nothing, and neither does a call after
    // dispose(). This keeps the mute count raised once per room.
    if (_started)
        return;
    _started = true;
    KvSoundBank::raiseMute();
    _subscribe(&RealtimeClient::states, [this](const GameState& state) {
        const QDateTime now = _now();
        // True means the move number fell, as after an undo; the moves are then asked for again so
        // that the last-move mark can be set anew.
        if (_onState(state, now))
            _client->requestMovesSync();
        _touch();
    });
    _subscribe(&RealtimeClient::errors, [this](const QString& text) {
        _onError(text, _client->lastErrorCode());
        _touch();
    });
    _subscribe(&RealtimeClient::status, [this](const QString& status) {
        _setLinkStatus(status);
        _touch();
    });
    _subscribe(&RealtimeClient::moveEvents, [this](const Json& event) {
        _onMove(event);
        _touch();
    });
    // The handlers are connected before the link opens, so no early event is missed.
    _client->connect(_args.gameId, 0, QString(), _args.token, true);
    _clockTimer = Clock::current().periodic(kClockTickMs, this, [this] { _onClockTick(); });
}

void RecorderRoom::dispose()
{
    // A room that was never started has raised no mute count and must not lower it. The _disposed
    // test does the same for a second call, such as the destructor's after an explicit dispose().
    if (!_started || _disposed)
        return;
    _disposed = true;
    _clockTimer.cancel();
    _touchTimer.cancel();
    for (const QMetaObject::Connection& subscription : _subscriptions)
        QObject::disconnect(subscription);
    _subscriptions.clear();
    _client->close();
    KvSoundBank::lowerMute();
}

QDateTime RecorderRoom::_now() const
{
    // Reading the local wall-clock time looks the time zone up each time: the states of
    // a burst that come within one millisecond share one reading.
    const qint64 ms = Clock::current().monotonicMs();
    // The validity test covers the first call, when the monotonic clock could equal the initial
    // _nowMs of 0.
    if (ms != _nowMs || !_nowRead.isValid()) {
        _nowMs = ms;
        _nowRead = Clock::current().now();
    }
    return _nowRead;
}

void RecorderRoom::_touch()
{
    // A redraw already waiting will read the state as it is when the timer fires, so it covers
    // this change too.
    if (_touchTimer.isActive())
        return;
    _touchTimer = Clock::current().singleShot(0, this, [this] {
        if (!shown())
            return;
        // The clocks are drawn with this update: the timer redraws from these seconds on.
        _clockKey = clockKey(_now());
        emit changed();
    });
}

void RecorderRoom::_onClockTick()
{
    if (!shown())
        return;
    const QString key = clockKey(_now());
    if (key == _clockKey)
        return;
    // Stored at once, so that the next tick does not ask again for the same seconds; the redraw
    // stores a fresh key when it runs.
    _clockKey = key;
    _touch();
}

void RecorderRoom::_act(const std::function<void(RealtimeClient&)>& send)
{
    if (!shown() || blocked())
        return;
    _clearForSend();
    // This only schedules the redraw, which runs once control is back in the event loop, after the
    // send below.
    _touch();
    send(*_client);
}

void RecorderRoom::pointerDown(bool secondary)
{
    _rightDown = secondary;
}

void RecorderRoom::pointerUp(std::optional<Pt> point)
{
    if (!shown() || !state())
        return;
    // The flag is cleared even when the release is off the board, so it cannot colour a later tap.
    const bool right = std::exchange(_rightDown, false);
    if (!point)
        return;
    // A right-button tap does nothing before or during play; the screen checks no rule
    // of play: the server refuses what it does not take.
    const QString& status = state()->status;
    if (status == u"pregame" && !right) {
        _say(recorder_screen::kRecPregameHint);
        _touch();
    } else if (status == u"playing" && !right) {
        const Pt at = *point;
        // The mode is read before _act, whose _clearForSend switches it off. One tap therefore
        // uses up 置き直す mode, and the next tap is an ordinary move.
        if (fixMode())
            _act([at](RealtimeClient& c) { c.recFix(at.x, at.y); });
        else
            _act([at](RealtimeClient& c) { c.recMove(at.x, at.y); });
    } else if (status == u"negotiation") {
        _negTap(*point, right);
    }
}

void RecorderRoom::_negTap(Pt at, bool right)
{
    const EndgameSnapshot* eg = negotiation();
    if (!eg)
        return;
    // The live position decides between a dead stone and teire, whatever figure is painted.
    const int lines = realtime_game_screen::boardLinesOf(state()->size);
    const QList<int> board = realtime_game_screen::roomPosition(state()->board, lines);
    // The range test must come before the index: on 19 lines the point (19, 0) would give index
    // 19, which belongs to (0, 1).
    const bool stone = at.x >= 0 && at.y >= 0 && at.x < lines && at.y < lines && board.value(at.x + lines * at.y) != 0;
    const std::optional<rec_logic_324::RecNegTap> tap = rec_logic_324::recNegTap(*eg, actAs(), ownSide(), right, stone);
    if (!tap)
        return;
    // A tap that yields a hint is answered on the screen only, and no operation is sent.
    if (!tap->hint.isEmpty()) {
        _say(tap->hint);
        _touch();
        return;
    }
    const int as = actAs();
    const QString action = tap->action;
    const bool own = tap->own;
    _act([as, action, own, at](RealtimeClient& c) { c.recEg(as, action, own, at.x, at.y); });
}

void RecorderRoom::pressEg(realtime_game_screen::EgAction kind)
{
    if (!shown())
        return;
    // The buttons are worked out afresh from the present state, so a press on a button that has
    // meanwhile gone or been disabled finds no match and sends nothing.
    const recorder_screen::RecControls shownControls = controls();
    for (const recorder_screen::RecEgButton& b : shownControls.egButtons) {
        if (b.kind != kind || !b.enabled)
            continue;
        const int as = actAs();
        const QString action = b.action;
        // Only ×印全消去 tells which side's marks it clears.
        const std::optional<bool> own = action == u"erase_dead" ? std::optional<bool>(ownSide()) : std::nullopt;
        _act([as, action, own](RealtimeClient& c) { c.recEg(as, action, own); });
        return;
    }
}

void RecorderRoom::chooseOwnSide(bool own)
{
    if (!shown())
        return;
    _setOwnSide(own);
    _touch();
}

void RecorderRoom::press(RecControl control)
{
    switch (control) {
    case RecControl::start:
        _act([](RealtimeClient& c) { c.recStart(); });
        break;
    case RecControl::pass:
        _act([](RealtimeClient& c) { c.recPass(); });
        break;
    case RecControl::resume:
        _act([](RealtimeClient& c) { c.recResume(); });
        break;
    case RecControl::pause:
        _act([](RealtimeClient& c) { c.recPause(); });
        break;
    case RecControl::unstart:
        _act([](RealtimeClient& c) { c.recUnstart(); });
        break;
    case RecControl::undo:
        _act([](RealtimeClient& c) { c.recUndo(); });
        break;
    case RecControl::back:
        _act([](RealtimeClient& c) { c.recBack(); });
        break;
    case RecControl::restart:
        _act([](RealtimeClient& c) { c.recRestart(); });
        break;
    case RecControl::actBlack:
    case RecControl::actWhite:
        // A local choice: nothing is sent.
        if (shown()) {
            _setActAs(control == RecControl::actBlack ? 1 : 2);
            _touch();
        }
        break;
    case RecControl::considerMinusBlack:
    case RecControl::considerMinusWhite:
    case RecControl::considerPlusBlack:
    case RecControl::considerPlusWhite: {
        // Sides are 1 for black and 2 for white. considerPlusWhite, for example, gives side 2 and
        // step 1.
        const int side = control == RecControl::considerMinusBlack || control == RecControl::considerPlusBlack ? 1 : 2;
        const int step = control == RecControl::considerMinusBlack || control == RecControl::considerMinusWhite ? -1 : 1;
        _act([side, step](RealtimeClient& c) { c.recConsider(side, step); });
        break;
    }
    case RecControl::fixMode:
        // A local switch: nothing is sent.
        if (shown() && !blocked()) {
            // This does not go through _act, because _clearForSend would switch the mode off
            // before it could be toggled.
            _setFixMode(!fixMode());
            _touch();
        }
        break;
    case RecControl::finish:
    case RecControl::unpause:
    case RecControl::confirm:
    case RecControl::redo:
        break;  // the screen's dialogs answer through sendResult, sendUnpause and sendConfirm
    }
}

void RecorderRoom::sendResult(const QString& how, const std::optional<QString>& winner)
{
    // Neither value is checked here: the caller decides whether this way of ending needs a winner.
    _act([how, winner](RealtimeClient& c) { c.recResult(how, winner); });
}

void RecorderRoom::sendUnpause()
{
    _act([](RealtimeClient& c) { c.recUnpause(); });
}

void RecorderRoom::sendConfirm()
{
    _act([](RealtimeClient& c) { c.recConfirm(); });
}
