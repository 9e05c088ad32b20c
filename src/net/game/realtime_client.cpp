/*
 * Keeps a client joined to one game over a WebSocket, turns the server's messages into signals and
 * opens a new socket after a loss. Control runs from connect through _openAndJoin and _sendJoin to
 * _onMessage, which dispatches on the message's type. A lost line or an unanswered join leads to
 * _scheduleReconnect and, after a wait, back to _openAndJoin. _closed and _gameGone stop that
 * cycle: the first is set by close, the second once the game has ended. The commands in the later
 * part build JSON objects and hand them to _send, which needs a channel opened by connect.
 */
#include "net/game/realtime_client.h"

#include "net/api/kv_relogin.h"
#include "net/api/relogin_322.h"
#include "net/game/game_inbound.h"
#include "net/game/held_frames.h"
#include "net/game/line_socket.h"
#include "net/game/state_fields.h"
#include "util/text/code_points.h"
#include "util/text/net_error_text_322.h"
#include "util/text/num_read.h"
#include "util/text/text_bounds.h"

#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kLinkConnecting = u"connecting"_s;
const QString kLinkOnline = u"online"_s;
const QString kLinkReconnecting = u"reconnecting"_s;
const QString kLinkGaveUp = u"gave_up"_s;
const QString kLinkNoGame = u"no_game"_s;

// True just for a JSON true: an absent key, null, 1 and "true" all read as false.
bool linkFlag(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Keeps "not sent" apart from false. The record may be null, as when a joined message has no
// chat_ok.
std::optional<bool> linkTruthOrNone(const Json* record, const char* key)
{
    const Json* v = record ? kvjson::member(*record, key) : nullptr;
    return v && v->is_boolean() ? std::optional(v->get<bool>()) : std::nullopt;
}

// The value as sent, null when absent.
Json linkSent(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v ? *v : Json();
}

// The text form of a value, the fallback when it is absent or null; cut to `chars` when
// given.
std::string linkText(const Json& message, const char* key, const QString& fallback = {}, qsizetype chars = -1)
{
    const QString text = kvjson::textOrNone(message, key).value_or(fallback);
    return kvjson::fromQString(chars < 0 ? text : code_points::cut(text, chars));
}

// Takes JSON integers alone: 2 is read, while 2.0 and "2" give none.
std::optional<int> linkInteger(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v && v->is_number_integer() ? StateFields::truncatedInt(*v) : std::nullopt;
}

bool linkIsText(const Json* value, const char* text)
{
    return value && value->is_string() && value->get_ref<const Json::string_t&>() == text;
}

bool linkNoShowBoth(const Json& record)
{
    return linkIsText(kvjson::member(record, "event"), "noshow") && linkFlag(record, "both");
}

// A negative span goes out as 0, so -40 becomes 0.
qint64 holdMs(qint64 ms)
{
    return std::max<qint64>(ms, 0);
}

}  // namespace

RealtimeClient::RealtimeClient(const QString& gameUrl, QObject* parent) : QObject(parent), _gameUrl(gameUrl) {}

RealtimeClient::~RealtimeClient()
{
    // The line is cut while the members are still alive, so the socket's closing cannot call back
    // into a half-destroyed client.
    _lineSlot.drop();
}

// Takes effect at the next join; the present line is not told. An empty token clears the stored
// one, whereas connect keeps it.
void RealtimeClient::setToken(const QString& token)
{
    _token = token.isEmpty() ? std::nullopt : std::optional(token);
}

void RealtimeClient::connect(const QString& gameId, int color, const QString& name, const QString& token,
                             bool recorder)
{
    _gameId = gameId;
    _color = color;
    _recorder = recorder;
    if (!name.isEmpty())
        _name = name;
    if (!token.isEmpty())
        _token = token;
    emit status(kLinkConnecting);
    _openAndJoin();
}

void RealtimeClient::retryNow()
{
    if (_closed || _gameGone)
        return;
    // Gives the automatic attempts their full number again, even after the client gave up.
    _reconnectAttempts = 0;
    // A pending attempt would otherwise fire later and replace the socket opened here.
    _reconnectTimer.cancel();
    emit status(kLinkReconnecting);
    _openAndJoin();
}

void RealtimeClient::close()
{
    if (_closed)
        return;
    // Set before anything is torn down: from here on _openAndJoin, _send and _onMessage return at
    // once, so a closed client does not open a line again.
    _closed = true;
    _joinTimer.cancel();
    _reconnectTimer.cancel();
    _waiting.clear();
    _lineSlot.drop();
}

// Replaces the present line with a new socket, resets what belongs to a single line, and starts a
// join with a time limit.
void RealtimeClient::_openAndJoin()
{
    if (_closed || _gameGone)
        return;
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Both limits are set because a message may be split over several frames, each within the
    // frame limit.
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    // What one turn of the loop reads from the line, and so reads into states, is held:
    // frames streamed back to back are taken a slice at a time.
    socket->setReadBufferSize(kReadSliceBytes);
    KvLineSlot322::Subscription subscription{
        QObject::connect(socket, &QWebSocket::connected, this, &RealtimeClient::_flushWaiting),
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::_onMessage),
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                         &RealtimeClient::_onLineError),
        QObject::connect(socket, &QWebSocket::disconnected, this,
                         [this, socket] {
                             // Qt gives UnknownSocketError where no specific error is recorded.
                             // Anything else is told here too, in case the error signal did not
                             // tell it; _onLineError keeps it to one message per socket.
                             if (socket->error() != QAbstractSocket::UnknownSocketError)
                                 _onLineError();
                             _onChannelDone();
                         }),
    };
    // Messages held for the previous socket go with it.
    _waiting.clear();
    // The closer holds a QPointer because the socket may be deleted before the slot is dropped;
    // dispose then has nothing to do.
    _lineSlot.put(std::move(subscription), [socket = QPointer<QWebSocket>(socket)] { line_socket::dispose(socket); });
    _channel = socket;
    // Numbers the lines, so that _rejoinFresh322 can recognise a token answer that was asked for
    // on an earlier socket.
    ++_line;
    _lineErrorTold = false;
    _joining = true;
    // Both are offers the server makes in its joined reply, so they lapse until the new line is
    // answered. Holds and requestMovesSync send nothing meanwhile.
    _holdRelay = false;
    _movesSync = false;
    socket->open(QUrl(_gameUrl));
    // While the socket connects, the join waits in _waiting and leaves through _flushWaiting. The
    // queue was just emptied, so the join is its first frame and commands issued meanwhile follow
    // it.
    _sendJoin();
    // One limit covers both the connecting and the server's answer. A joined reply, the end of the
    // game or giving up clears _joining, and the timer then has no effect.
    _joinTimer = Clock::current().singleShot(kJoinLimitMs, this, [this] {
        if (_closed || _gameGone || !_joining)
            return;
        _waiting.clear();
        // Closing may raise disconnected, which also asks for a reconnect; _scheduleReconnect
        // ignores a second request while its timer runs.
        if (_channel)
            line_socket::close(_channel);
        _scheduleReconnect();
    });
}

void RealtimeClient::_sendJoin()
{
    // Remembered because the server judges this very token: _onJoined reports it as passed and
    // _rejoinFresh322 asks for its renewal, even if setToken has changed _token since.
    _lastJoinToken = _joinTokenNow322();
    Json join{{"type", "join"}, {"game", kvjson::fromQString(_gameId)}, {"color", _color}};
    if (_name && !_name->isEmpty())
        join["name"] = kvjson::fromQString(*_name);
    if (_lastJoinToken)
        join["token"] = kvjson::fromQString(*_lastJoinToken);
    if (_recorder) {
        join["recorder"] = true;
        join["rec_ver"] = 328;
    }
    // Absent until a joined reply has named an epoch; later joins send back the last one seen.
    if (_lastServerEpoch)
        join["seen_epoch"] = kvjson::fromQString(*_lastServerEpoch);
    _send(join);
}

std::optional<QString> RealtimeClient::_joinTokenNow322() const
{
    // With no token stored the join carries none, and KvRelogin is not asked.
    if (!_token || _token->isEmpty())
        return std::nullopt;
    return KvRelogin::current(_token);
}

void RealtimeClient::_send(const Json& message)
{
    // Before the first socket there is no channel and the command is dropped without a signal.
    // While the line connects it is queued; once the line has ended it is lost, and it is not
    // repeated on the next one.
    if (_closed || !_channel)
        return;
    _waiting.write(_channel, kvjson::toQString(kvjson::dump(message)));
}

void RealtimeClient::_flushWaiting()
{
    if (!_closed && _channel)
        _waiting.flush(_channel);
}

void RealtimeClient::_onLineError()
{
    // The exchange sets the mark and returns its former value, so the first error of a socket is
    // told and later ones are not. _openAndJoin clears the mark.
    if (!std::exchange(_lineErrorTold, true))
        emit errors(net_error_text_322::netErrorText(Failure::transport()));
}

void RealtimeClient::_onChannelDone()
{
    if (_closed)
        return;
    // What was queued for the ended socket is stale, as the next one starts with its own join.
    // After a no_game this still runs, but _scheduleReconnect then returns at once.
    _waiting.clear();
    _scheduleReconnect();
}

void RealtimeClient::_scheduleReconnect()
{
    // The join timer and the disconnected signal can both report the same loss; the running timer
    // makes the second report void, so it is not counted as another attempt.
    if (_closed || _gameGone || _reconnectTimer.isActive())
        return;
    // Counts the attempts since the last joined reply or retryNow. The one beyond kMaxReconnects
    // gives up instead of opening a socket.
    ++_reconnectAttempts;
    if (_reconnectAttempts > kMaxReconnects) {
        // Nothing more happens by itself: a join timer still running would give up again.
        _joining = false;
        _joinTimer.cancel();
        emit status(kLinkGaveUp);
        emit errors(u"再接続できませんでした。回線をご確認のうえアプリを入れ直してください"_s);
        return;
    }
    emit status(kLinkReconnecting);
    // The first attempt waits 2 s, the second 3 s, and the third and later ones 5 s.
    const qint64 delayMs = _reconnectAttempts == 1 ? 2000 : _reconnectAttempts == 2 ? 3000 : 5000;
    _reconnectTimer = Clock::current().singleShot(delayMs, this, [this] { _openAndJoin(); });
}

// Asks for a renewal of the token the last join carried. True means the answer will decide what
// happens, so _onError keeps the error to itself; false means there was nothing to renew and the
// error is to be told.
bool RealtimeClient::_rejoinFresh322()
{
    if (_closed || _gameGone || !_lastJoinToken || _lastJoinToken->isEmpty())
        return false;
    const quint64 line = _line;
    // Serves success and failure alike, and may run much later. A closed client, an ended game or
    // a newer socket makes the answer void.
    const auto answer = [this, line](const std::optional<QString>& fresh) {
        if (_closed || _gameGone || line != _line)
            return;
        // The value only shows that a renewal succeeded; _sendJoin gets the token to send from
        // _joinTokenNow322.
        if (fresh && !fresh->isEmpty()) {
            _sendJoin();  // on the same socket; the join timer runs on
            return;
        }
        if (!KvRelogin::giveUp322())
            return;  // the join timer leads to a reconnect
        // _gameGone stays false here, so retryNow can still start again after this.
        _joining = false;
        _joinTimer.cancel();
        _reconnectTimer.cancel();
        emit status(kLinkGaveUp);
        emit errors(net_error_text_322::kvEntryExpiredText());
    };
    KvRelogin::renewAfter(_lastJoinToken).then(this, answer, [answer](const Failure&) { answer(std::nullopt); });
    return true;
}

void RealtimeClient::_endGame(const QString& text, const std::optional<QString>& noGameError, bool seatDrop)
{
    // Set first, so that the socket's end, which may follow at once, starts no reconnect.
    _gameGone = true;
    _joining = false;
    _joinTimer.cancel();
    _reconnectTimer.cancel();
    // Stored before the signals go out, so a slot that runs on no_game finds the reason and the
    // seat drop already in place.
    _noGameError = noGameError;
    _seatDrop = seatDrop;
    emit errors(text);
    emit status(kLinkNoGame);
}

void RealtimeClient::_onMessage(const QString& frame)
{
    if (_closed)
        return;
    GameInbound inbound = GameInbound::read(frame, game_bounds::kMessage.maxDepth, &_seen);
    const Json& message = inbound.message;
    // A frame that is no JSON object, or has no text as its type, is ignored without a signal; so
    // is a type not named below.
    if (message.is_discarded() || !message.is_object())
        return;
    const Json* typeValue = kvjson::member(message, "type");
    if (!typeValue || !typeValue->is_string())
        return;
    const Json::string_t& type = typeValue->get_ref<const Json::string_t&>();
    if (type == "update") {
        _onUpdate(inbound);
    } else if (type == "joined") {
        _onJoined(inbound);
    } else if (type == "no_game") {
        _onNoGame(message);
    } else if (type == "moves_all") {
        // Gives the same shape as realtimeMoveEvents does for a whole record, so a listener needs
        // one reading for both.
        if (const Json* honpu = kvjson::member(message, "honpu"); honpu && honpu->is_object())
            emit moveEvents(Json{{"honpu", *honpu}});
    } else if (type == "hold") {
        // The values of by and the two times go on as sent, null when absent, while on and confirm
        // become plain booleans.
        emit holds(Json{{"by", linkSent(message, "by")},
                        {"on", linkFlag(message, "on")},
                        {"think_ms", linkSent(message, "think_ms")},
                        {"cap_ms", linkSent(message, "cap_ms")},
                        {"confirm", linkFlag(message, "confirm")}});
    } else if (type == "ai_live") {
        _lastAiLive = message;
        emit aiLive(message);
    } else if (type == "review_invite") {
        emit reviewInvites(Json{{"game", linkText(message, "game")},
                                {"phase", linkText(message, "phase", u"post"_s)},
                                {"by", linkText(message, "by")}});
    } else if (type == "chat") {
        // Name and text are cut to their bounds before they leave here. A by that is not an
        // integer becomes 0.
        emit chat(Json{{"name", linkText(message, "name", {}, text_bounds::kNameChars)},
                       {"text", linkText(message, "text", {}, text_bounds::kChatLineChars)},
                       {"scope", linkText(message, "scope", u"all"_s)},
                       {"by", linkInteger(message, "by").value_or(0)}});
    } else if (type == "error") {
        _onError(message);
    }
}

void RealtimeClient::_onJoined(GameInbound& inbound)
{
    const Json& message = inbound.message;
    _joining = false;
    _joinTimer.cancel();
    // Reset here and not when the socket opens: a server that accepts sockets but never answers a
    // join must still use up the attempts.
    _reconnectAttempts = 0;
    if (const std::optional<QString> epoch = kvjson::textOrNone(message, "server_epoch"))
        _lastServerEpoch = epoch;
    _holdRelay = linkFlag(message, "hold_relay");
    KvRelogin::passed(_lastJoinToken);
    _movesSync = linkFlag(message, "moves_sync");
    const Json* chatOk = kvjson::member(message, "chat_ok");
    _chatOkPlaying = linkTruthOrNone(chatOk, "playing");
    _chatOkFinished = linkTruthOrNone(chatOk, "finished");
    // Depends on _movesSync having been read from this same message just above; without that offer
    // the record is passed over.
    if (const Json* honpu = kvjson::member(message, "honpu"); _movesSync && honpu && honpu->is_object())
        emit moveEvents(Json{{"honpu", *honpu}});
    // The link is reported online before the state goes out, so listeners know of the line before
    // its first position arrives.
    emit status(kLinkOnline);
    _emitState(inbound);
}

void RealtimeClient::_onNoGame(const Json& message)
{
    const std::optional<QString> error = kvjson::textOrNone(message, "error");
    // The server's own error goes along beside the text shown, so that none still means it gave no
    // reason and the default text is not taken for one.
    _endGame(error.value_or(u"この対局は終了しました"_s), error, linkFlag(message, "seat_drop"));
}

void RealtimeClient::_onUpdate(GameInbound& inbound)
{
    const Json& message = inbound.message;
    // Moves go out before the state of the same message, so a listener hears of a move while the
    // former state is still the last one emitted.
    for (const Json& event : realtimeMoveEvents(message, _movesSync))
        emit moveEvents(event);
    const QString event = kvjson::textOrNone(message, "event").value_or(QString());
    // A by that is missing or not an integer leaves the side noted earlier unchanged.
    if (event == u"arbitration"_s)
        if (const std::optional<int> by = linkInteger(message, "by"))
            _arbitrationBy = by;
    if (event == u"no_result"_s)
        _noResultEvent = u"no_result"_s;
    // Set but not cleared here, so a later update without the event does not undo it.
    if (kvNoShowBothOf332(message))
        _noShowBoth = true;
    _emitState(inbound);
}

void RealtimeClient::_onError(const Json& message)
{
    // Overwritten by each error, with none when it has no code, even if a rejoin then keeps the
    // error from being told.
    _lastErrorCode = kvjson::textOrNone(message, "code");
    // The order of the tests matters: _rejoinFresh322 starts a renewal as it is evaluated, so it
    // must come last, after it is known that a join is under way and that login is the trouble.
    if (_joining && relogin_322::kvNeedLoginCode(message) && _rejoinFresh322())
        return;
    const Json* error = kvjson::member(message, "error");
    const QString text = net_error_text_322::kvServerText(error ? *error : Json());
    // During a join, the server's words for an ended game count like a no_game message. This rests
    // on the wording, so a change of the text on the server would turn it into a plain error.
    // After the join the same words are just an error.
    if (_joining && text.contains(u"終了してい"_s)) {
        _endGame(text, text, false);
        return;
    }
    emit errors(text);
}

void RealtimeClient::_emitState(GameInbound& inbound)
{
    // When there is no state to take, no signal goes out and listeners keep the one they had.
    if (std::optional<GameState> state = inbound.takeState())
        emit states(*state);
}

// Picks one source of moves: the whole record, else moves_since, else the message's own event. The
// first two count only under moves_sync. A moves_since list wins even when it is empty, so a move
// that the event also names is not told twice.
QList<Json> RealtimeClient::realtimeMoveEvents(const Json& message, bool movesSync)
{
    const Json* honpu = kvjson::member(message, "honpu");
    if (movesSync && honpu && honpu->is_object())
        return {Json{{"honpu", *honpu}}};
    // More moves than a game holds read as no list.
    const Json* since = kvjson::member(message, "moves_since");
    if (movesSync && since && since->is_array() && since->size() <= std::size_t(game_bounds::kGameMoves)) {
        QList<Json> events;
        for (const Json& entry : *since) {
            // Skipped entries never enter the list, so the quiet marks below go by the last usable
            // move: of moves 41, 42 and 43, the first two become quiet.
            if (!entry.is_object())
                continue;
            Json event = linkFlag(entry, "pass")
                ? Json{{"color", linkSent(entry, "color")}, {"pass", true}}
                : Json{{"color", linkSent(entry, "color")}, {"x", linkSent(entry, "x")}, {"y", linkSent(entry, "y")}};
            event["no"] = linkSent(entry, "no");
            events.append(std::move(event));
        }
        // Only the last move of a catch-up sounds.
        for (qsizetype i = 0; i + 1 < events.size(); ++i)
            events[i]["quiet"] = true;
        return events;
    }
    const Json* eventValue = kvjson::member(message, "event");
    const std::optional<int> by = linkInteger(message, "by");
    const Json* byValue = kvjson::member(message, "by");
    const Json* detail = kvjson::member(message, "detail");
    Json event;
    // by has a value only if byValue points to an integer, so byValue can be dereferenced here and
    // in the pass case.
    if (linkIsText(eventValue, "move") && by && detail && detail->is_object())
        event = Json{{"color", *byValue}, {"x", linkSent(*detail, "x")}, {"y", linkSent(*detail, "y")}};
    else if (linkIsText(eventValue, "pass") && by)
        event = Json{{"color", *byValue}, {"pass", true}};
    else
        return {};
    if (movesSync)
        event["no"] = _moveNoOf319(message);
    return {event};
}

// Looks at the message, then at its detail, which may be one object or a list of them. Both facts
// must stand in the same record: "noshow" on the message with "both" in the detail does not count.
bool RealtimeClient::kvNoShowBothOf332(const Json& message)
{
    if (linkNoShowBoth(message))
        return true;
    const Json* detail = kvjson::member(message, "detail");
    if (!detail)
        return false;
    if (detail->is_object())
        return linkNoShowBoth(*detail);
    if (detail->is_array())
        return std::any_of(detail->begin(), detail->end(),
                           [](const Json& entry) { return entry.is_object() && linkNoShowBoth(entry); });
    return false;
}

// Null when the message has no state object or its move_no does not read as an integer; the event
// then still carries the key "no".
Json RealtimeClient::_moveNoOf319(const Json& message)
{
    const Json* state = kvjson::member(message, "state");
    if (!state || !state->is_object())
        return Json();
    const Json* moveNo = kvjson::member(*state, "move_no");
    const std::optional<qint64> n = moveNo ? num_read::asIntOrNull(*moveNo) : std::nullopt;
    return n ? Json(*n) : Json();
}

// Play, start and setup.

void RealtimeClient::sendMove(int x, int y, int elapsed)
{
    // Like the commands after it, this changes nothing in the client; what comes of it is learnt
    // from the server's later messages.
    _send(Json{{"type", "move"}, {"x", x}, {"y", y}, {"elapsed", elapsed}});
}

// The confirm time comes first in the parameters, here and in sendResign and sendArbitration. Both
// are int, so a swap compiles: sendPass(3, 20) sends elapsed 20 and confirm_elapsed 3.
void RealtimeClient::sendPass(int confirmElapsed, int elapsed)
{
    _send(Json{{"type", "pass"}, {"elapsed", elapsed}, {"confirm_elapsed", confirmElapsed}});
}

void RealtimeClient::sendResign(int confirmElapsed, int elapsed)
{
    _send(Json{{"type", "resign"}, {"elapsed", elapsed}, {"confirm_elapsed", confirmElapsed}});
}

void RealtimeClient::sendArbitration(int confirmElapsed, int elapsed)
{
    _send(Json{{"type", "request_arbitration"}, {"elapsed", elapsed}, {"confirm_elapsed", confirmElapsed}});
}

void RealtimeClient::sendTimeout()
{
    _send(Json{{"type", "timeout"}});
}

// Silent unless the present line's joined reply offered moves_sync, so a call made before that
// reply is lost, not queued.
void RealtimeClient::requestMovesSync()
{
    if (_movesSync)
        _send(Json{{"type", "moves_sync"}});
}

void RealtimeClient::sendStartGame()
{
    _send(Json{{"type", "start_game"}});
}

void RealtimeClient::sendPlaceHandicap(int x, int y)
{
    _send(Json{{"type", "place_handicap"}, {"x", x}, {"y", y}});
}

void RealtimeClient::sendPlaceFixed()
{
    _send(Json{{"type", "place_fixed"}});
}

// Clock holds.

void RealtimeClient::sendHold(bool on, qint64 thinkMs, qint64 capMs)
{
    if (!_holdRelay)
        return;
    Json hold{{"type", "hold"}, {"on", on}};
    // The release of a hold carries no times; they go along only when one begins or is renewed.
    if (on) {
        hold["think_ms"] = holdMs(thinkMs);
        hold["cap_ms"] = holdMs(capMs);
    }
    _send(hold);
}

// Takes the cap first and the thinking time second, the reverse of sendHold. Both are qint64, so a
// mix-up compiles.
void RealtimeClient::sendConfirmHold(qint64 capMs, qint64 thinkMs)
{
    if (!_holdRelay)
        return;
    _send(Json{{"type", "hold"},
               {"on", true},
               {"confirm", true},
               {"think_ms", holdMs(thinkMs)},
               {"cap_ms", holdMs(capMs)}});
}

// Chat and no-result.

void RealtimeClient::sendChat(const QString& text, const QString& name, const QStringList& to)
{
    Json line{{"type", "chat"}, {"text", kvjson::fromQString(text)}};
    if (!name.isEmpty())
        line["name"] = kvjson::fromQString(name);
    // Without recipients the key is left out altogether, not sent as an empty list.
    if (!to.isEmpty()) {
        Json names = Json::array();
        for (const QString& n : to)
            names.push_back(kvjson::fromQString(n));
        line["to"] = std::move(names);
    }
    _send(line);
}

void RealtimeClient::sendNoResultOffer()
{
    _send(Json{{"type", "no_result_offer"}});
}

void RealtimeClient::sendNoResultAccept()
{
    _send(Json{{"type", "no_result_accept"}});
}

void RealtimeClient::sendNoResultDecline()
{
    _send(Json{{"type", "no_result_decline"}});
}

// Endgame negotiation.

void RealtimeClient::egDead(int x, int y, bool own)
{
    _send(Json{{"type", "dead"}, {"x", x}, {"y", y}, {"own", own}});
}

void RealtimeClient::egTeire(int x, int y, bool own)
{
    _send(Json{{"type", "teire"}, {"x", x}, {"y", y}, {"own", own}});
}

// Carries the own flag but no point, unlike egDead and egTeire.
void RealtimeClient::egEraseDead(bool own)
{
    _send(Json{{"type", "erase_dead"}, {"own", own}});
}

void RealtimeClient::egPropose()
{
    _send(Json{{"type", "propose"}});
}

void RealtimeClient::egCorrect()
{
    // The two lists are sent empty rather than left out.
    _send(Json{{"type", "correct"}, {"add", Json::array()}, {"remove", Json::array()}});
}

void RealtimeClient::egSoloStart()
{
    _send(Json{{"type", "solo_start"}});
}

void RealtimeClient::egConfirm()
{
    _send(Json{{"type", "confirm"}});
}

void RealtimeClient::egAssent()
{
    _send(Json{{"type", "assent"}});
}

void RealtimeClient::egAdmit()
{
    _send(Json{{"type", "admit"}});
}

void RealtimeClient::egStartCorrect()
{
    _send(Json{{"type", "start_correct"}});
}

void RealtimeClient::egDenyCalc()
{
    _send(Json{{"type", "deny_calc"}});
}

void RealtimeClient::egRevise()
{
    _send(Json{{"type", "revise"}});
}

void RealtimeClient::egReopen()
{
    _send(Json{{"type", "reopen"}});
}

void RealtimeClient::egDecline()
{
    // The type on the wire is decline_reopen, so this answers a reopen and not a proposal.
    _send(Json{{"type", "decline_reopen"}});
}

// The recorder's entries: {"type": "rec", "op", …}.

namespace {

// The shared type keeps the recorder's ops apart from a player's commands: recPass sends type
// "rec" with op "pass", sendPass the type "pass" itself.
Json recMessage(const char* op)
{
    return Json{{"type", "rec"}, {"op", op}};
}

Json recMessageAt(const char* op, int x, int y)
{
    Json m = recMessage(op);
    m["x"] = x;
    m["y"] = y;
    return m;
}

}  // namespace

void RealtimeClient::recMove(int x, int y)
{
    _send(recMessageAt("move", x, y));
}

void RealtimeClient::recFix(int x, int y)
{
    _send(recMessageAt("fix", x, y));
}

void RealtimeClient::recPass()
{
    _send(recMessage("pass"));
}

void RealtimeClient::recConsider(int color, int step)
{
    Json m = recMessage("consider");
    m["color"] = color;
    // Only the direction of the step is sent: 5 becomes 1, -3 becomes -1, and 0 counts as 1.
    m["delta"] = step < 0 ? -1 : 1;
    _send(m);
}

void RealtimeClient::recResult(const QString& how, const std::optional<QString>& winner)
{
    Json m = recMessage("result");
    m["how"] = kvjson::fromQString(how);
    // No winner means no key, not a null one.
    if (winner)
        m["winner"] = kvjson::fromQString(*winner);
    _send(m);
}

void RealtimeClient::recEg(int as, const QString& action, std::optional<bool> own, std::optional<int> x,
                           std::optional<int> y)
{
    Json m = recMessage("eg");
    m["as"] = as;
    m["action"] = kvjson::fromQString(action);
    // These tests ask whether a value was given, not what it is, so x 0, y 0 and own false are
    // still sent.
    if (x)
        m["x"] = *x;
    if (y)
        m["y"] = *y;
    if (own)
        m["own"] = *own;
    _send(m);
}

void RealtimeClient::recUndo()
{
    // Names no move; the entry holds the op alone.
    _send(recMessage("undo"));
}

void RealtimeClient::recRestart()
{
    _send(recMessage("restart"));
}

void RealtimeClient::recStart()
{
    _send(recMessage("start"));
}

void RealtimeClient::recUnstart()
{
    _send(recMessage("unstart"));
}

void RealtimeClient::recPause()
{
    _send(recMessage("pause"));
}

void RealtimeClient::recUnpause()
{
    _send(recMessage("unpause"));
}

void RealtimeClient::recResume()
{
    // The ops start, restart, unpause and resume are distinct on the wire, and the client does not
    // check which of them fits the game's present state.
    _send(recMessage("resume"));
}

void RealtimeClient::recBack()
{
    _send(recMessage("back"));
}

void RealtimeClient::recConfirm()
{
    // An op under "rec", unlike egConfirm, whose message type is itself "confirm".
    _send(recMessage("confirm"));
}
