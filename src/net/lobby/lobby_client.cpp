/*
 * Runs the client's line to the lobby server over one WebSocket at a time. Outgoing messages pass
 * through _send, which queues them until the socket is connected. Requests with an answer are kept
 * by serial, with one slot per kind pointing at the newest, and end by answer, error, lost line or
 * time limit. Incoming text goes through _onMessage to handlers that emit signals or end a
 * request. The stored online data lets a dropped line be opened and announced again after a
 * growing delay. Once close() is called, nothing received is handled and no reconnect starts.
 */
#include "net/lobby/lobby_client.h"

#include "net/api/kv_relogin.h"
#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_fields.h"
#include "net/lobby/lobby_inbound.h"
#include "util/json/json.h"
#include "util/text/net_error_text_322.h"
#include "util/text/num_read.h"

#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

// What each request kind sends, how long it waits, and how an "error" ends it.
struct LobbyKindSpec {
    const char* type;
    qint64 limitMs;
    // Kinds with this set can be asked before any session exists; the others rely on a socket that
    // is already there.
    bool opensSocket;
    bool failureMapOnError;  // else null
    bool endedByError;       // forgot_state is not: it runs into its time limit
    bool memberKind;         // counts as a pending member request in the error fan-out
};

// Indexed by the RequestKind value, so the rows must stay in the order of that enum. A row out of
// place would give a request another kind's time limit and error handling without any compile
// error.
constexpr std::array<LobbyKindSpec, 14> kLobbyKinds = {{
    {"login", 8000, true, false, true, false},
    {"change_names", 8000, false, true, true, true},
    {"member_info", 8000, false, false, true, true},
    {"change_password", 8000, false, true, true, true},
    {"declare_rank", 8000, false, true, true, true},
    {"forgot_password", 10000, true, true, true, false},
    {"forgot_state", 8000, true, false, false, false},
    {"fee_credit_state", 20000, false, false, true, true},
    {"fee_card_page", 20000, false, true, true, true},
    {"fee_card_remove", 20000, false, true, true, true},
    {"withdraw_state", 20000, false, false, true, true},
    {"withdraw_apply", 20000, false, true, true, true},
    {"withdraw_cancel", 20000, false, true, true, true},
    {"lesson_extend", 30000, false, true, true, false},
}};

// A closing handshake that the server never answers must not hold close() forever.
constexpr qint64 kLobbyCloseBoundMs = 3000;

// 2 s after the first drop, 3 s after the second, 5 s from then on.
qint64 lobbyReconnectDelayMs(int attempt)
{
    // The caller counts the attempt before asking, so the first drop arrives here as 1.
    return attempt <= 1 ? 2000 : attempt == 2 ? 3000 : 5000;
}

bool lobbyAddressUsable(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("ws") || url.scheme() == QLatin1String("wss"))
        && !url.host().isEmpty();
}

Failure lobbyAddressFailure(const QString& address)
{
    return Failure::transport(QStringLiteral("not a ws or wss address: ") + address);
}

Json lobbyMessage(const char* type)
{
    Json m = Json::object();
    m["type"] = type;
    return m;
}

Json lobbyOfferMessage(const char* type, qint64 oid)
{
    Json m = lobbyMessage(type);
    m["oid"] = oid;
    return m;
}

Json lobbyTextOrNull(const std::optional<QString>& token)
{
    // A missing token is still sent, as an explicit null, so the key is present in the message
    // either way.
    return token ? Json(kvjson::fromQString(*token)) : Json();
}

// A value as received, null when absent.
Json lobbyReceived(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v ? *v : Json();
}

Json lobbyAnswerMap()
{
    Json m = Json::object();
    m["ok"] = true;
    return m;
}

// Wraps a value that cannot fail to read in the optional that _request expects. An empty optional
// would mean a malformed answer and keep the request waiting, so readers using this accept
// whatever answer arrives.
template <class T>
std::optional<T> lobbyRead(T value)
{
    return std::optional<T>(std::move(value));
}

}  // namespace

LobbyClient::LobbyClient(const QString& address, QObject* parent)
    : QObject(parent), _address(address), _seen(std::make_unique<LobbySeenLists>())
{
}

// Ends what is still waiting with an empty result, so that no caller is left holding a request
// that can never finish. The socket goes first, with its signals cut, so that its end does not run
// the handlers of a half-destroyed client.
LobbyClient::~LobbyClient()
{
    _closed = true;
    if (_socket) {
        QObject::disconnect(_socket, nullptr, this, nullptr);
        delete _socket;
    }
    // Moved out before the callbacks run, so that nothing they set off can change the map being
    // walked.
    std::map<quint64, Outstanding> requests = std::move(_requests);
    for (auto& [serial, request] : requests)
        request.none();
}

// --- Online session and member lines --------------------------------------------------

Pending<std::monostate> LobbyClient::connect(const QString& uid, const QString& name,
                                             const std::optional<QString>& memberType, std::optional<qint64> room,
                                             qint64 reviewSpan)
{
    // Signs on by uid and name, without a token. With no token stored, a later "need_login" error
    // cannot be met by a renewal and is reported instead.
    Online online;
    online.uid = uid;
    online.name = name;
    online.memberType = memberType;
    online.room = room;
    online.reviewSpan = reviewSpan;
    return _connectOnline(std::move(online));
}

Pending<std::monostate> LobbyClient::connectWithToken(const QString& token, std::optional<qint64> room,
                                                      qint64 reviewSpan)
{
    Online online;
    online.token = KvRelogin::current(token);
    online.room = room;
    online.reviewSpan = reviewSpan;
    return _connectOnline(std::move(online));
}

Pending<std::monostate> LobbyClient::_connectOnline(Online online)
{
    // Checked before anything is stored, so a bad address leaves an earlier session and its
    // reconnecting as they were.
    if (!lobbyAddressUsable(QUrl(_address, QUrl::StrictMode)))
        return Pending<std::monostate>::failed(lobbyAddressFailure(_address));
    // A token sign-on does not know its uid yet; the own uid then keeps its former value until
    // "online_ok" brings one.
    if (online.uid)
        _ownUid = online.uid;
    _open();
    _autoReconnect = true;
    // The new serial tells this session from earlier ones, so a token renewal begun for an older
    // session is discarded when it finishes.
    online.serial = ++_onlineSerial;
    _online = std::move(online);
    _sendOnline();
    // Resolved as soon as the message is handed over, not when the server agrees. Success shows
    // later as the "online" connection signal, and a failure as an error and a reconnect.
    return Pending<std::monostate>::resolved({});
}

Pending<std::monostate> LobbyClient::openForMember()
{
    // A line opened only for member requests is not restored when it drops. This also switches off
    // reconnecting for an online session already stored, until the next connect.
    _autoReconnect = false;
    if (!_open())
        return Pending<std::monostate>::failed(lobbyAddressFailure(_address));
    return Pending<std::monostate>::resolved({});
}

Json LobbyClient::_onlineMessage() const
{
    Json m = lobbyMessage("online");
    // The token replaces uid, name and member type; the room and review span go with either form.
    // The message is built from the stored session each time, so a reconnect carries the latest
    // token, room and span.
    if (_online->token) {
        m["token"] = kvjson::fromQString(*_online->token);
    } else {
        m["uid"] = kvjson::fromQString(_online->uid.value_or(QString()));
        m["name"] = kvjson::fromQString(_online->name);
        m["klass"] = 10;
        if (_online->memberType)
            m["member_type"] = kvjson::fromQString(*_online->memberType);
    }
    if (_online->room)
        m["room"] = *_online->room;
    m["review_span"] = _online->reviewSpan;
    return m;
}

void LobbyClient::_sendOnline()
{
    _send(_onlineMessage());
    // The limit runs from the moment the message is handed over, so time spent connecting while it
    // sits in the outbox counts too. "online_ok", an "error" and close() each cancel it.
    _onlineLimit = Clock::current().singleShot(kOnlineLimitMs, this, [this] { _onOnlineUnanswered(); });
}

// A server that accepted the connection and never completed the handshake or never
// answered "online" is a lost line: the socket goes, and reconnecting goes on as for any
// line that breaks.
void LobbyClient::_onOnlineUnanswered()
{
    QWebSocket* socket = _socket;
    // The line may have ended by itself before the limit ran out, in which case there is nothing
    // left to abort.
    if (_closed || !socket)
        return;
    // Cut first, so that the abort does not reach _onSocketEnded through a signal; the direct call
    // below then does the clean-up exactly once.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    _tellLineError(QStringLiteral("no answer to online"));
    _onSocketEnded(socket);
}

bool LobbyClient::_open()
{
    // An existing socket is reused in whatever state it is. A closed client also reports true,
    // though it opens nothing; _send then drops the message if no socket is left.
    if (_socket || _closed)
        return true;
    const QUrl url(_address, QUrl::StrictMode);
    if (!lobbyAddressUsable(url))
        return false;
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));
    // The handlers capture the socket they were made for and compare it with the current one, so a
    // late signal from a replaced socket cannot touch its successor.
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == _socket)
            _onMessage(text);
    });
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] { _onSocketConnected(socket); });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) { _onSocketError(socket); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { _onSocketEnded(socket); });
    _socket = socket;
    // Messages meant for an earlier line are not carried over; a reconnect queues a fresh "online"
    // after this. Clearing the flag lets the new line report one error of its own.
    _outbox.clear();
    _lineErrorTold = false;
    socket->open(url);
    return true;
}

void LobbyClient::_send(const Json& message)
{
    // Without a socket the message is dropped. A request sent this way stays registered and ends
    // at its time limit.
    if (!_socket)
        return;
    const QString text = QString::fromUtf8(kvjson::dumpBytes(message));
    // The empty outbox is required as well as the connected state: a message sent directly while
    // older ones still wait would overtake them and could reach the server before "online".
    if (_socket->state() == QAbstractSocket::ConnectedState && _outbox.isEmpty())
        _socket->sendTextMessage(text);
    else
        _outbox.append(text);
}

void LobbyClient::_onSocketConnected(QWebSocket* socket)
{
    if (socket != _socket)
        return;
    // Taken out whole before sending, so _send goes directly again from here on and the loop walks
    // a list that cannot change under it.
    const QStringList outbox = std::exchange(_outbox, {});
    for (const QString& text : outbox)
        socket->sendTextMessage(text);
}

void LobbyClient::_onSocketError(QWebSocket* socket)
{
    if (socket != _socket)
        return;
    // Requests end here without waiting for the disconnected signal. If that signal follows, the
    // second round finds the slots already empty and the error already told.
    _tellLineError(socket->errorString());
    _failPending();
}

void LobbyClient::_onSocketEnded(QWebSocket* socket)
{
    if (socket != _socket)
        return;
    // UnknownSocketError is what a socket gives when it has no specific error, so such an end is
    // not shown to the user.
    if (socket->error() != QAbstractSocket::UnknownSocketError)
        _tellLineError(socket->errorString());
    // Requests are ended before the socket is released and a reconnect is planned, since an answer
    // to them cannot come over the next line.
    _failPending();
    _onSocketDone(socket);
}

void LobbyClient::_tellLineError(const QString& detail)
{
    // Shows at most one error for each socket, however many signals its failure raises; _open
    // clears the flag. The exchange is not reached on a closed client, so errors caused by closing
    // stay quiet.
    if (!_closed && !std::exchange(_lineErrorTold, true))
        emit errors(net_error_text_322::netErrorText(Failure::transport(detail)));
}

void LobbyClient::_onSocketDone(QWebSocket* socket)
{
    if (socket == _socket) {
        // Must be empty before the reconnect, because _open keeps any socket it finds and would
        // otherwise hold on to the dead one.
        _socket = nullptr;
        _outbox.clear();
    }
    // Deleted later because this often runs inside one of the socket's own signals.
    socket->deleteLater();
    // Needs a stored session: a line opened only for member requests has nothing to announce
    // again.
    if (!_closed && _autoReconnect && _online)
        _scheduleReconnect();
    // close() may be waiting for just this moment. Its time bound is stopped and its caller told
    // that the line has ended.
    if (_closing) {
        _closeBound.cancel();
        _closing->resolve({});
    }
}

void LobbyClient::_scheduleReconnect()
{
    // A reconnect already planned is kept, so several reports of one drop neither shorten the
    // delay nor count as more attempts.
    if (_closed || !_autoReconnect || _reconnect.isActive())
        return;
    // Counted up here and set back to 0 only by "online_ok". A server that accepts connections but
    // does not answer "online" therefore still drives the delay from 2 to 3 to 5 seconds.
    ++_attempts;
    emit connection(QStringLiteral("reconnecting"));
    _reconnect = Clock::current().singleShot(lobbyReconnectDelayMs(_attempts), this, [this] { _reconnectNow(); });
}

void LobbyClient::_reconnectNow()
{
    // Tested again because the client may have been closed, or told not to reconnect, while the
    // delay ran.
    if (_closed || !_autoReconnect || !_online)
        return;
    _open();
    // The new socket is still connecting at this point, so the message waits in the outbox and
    // goes out on connection.
    _sendOnline();
}

bool LobbyClient::_reloginOnline322()
{
    // False means that no renewal can be tried and the caller must report the error itself. True
    // means the matter is taken over here, and a failed renewal is reported from the callback.
    if (_closed || !_online || !_online->token || _online->token->isEmpty())
        return false;
    const quint64 serial = _online->serial;
    KvRelogin::renewAfter(_online->token).onDone(this, [this, serial](const Outcome<std::optional<QString>>& renewed) {
        // The renewal finishes later. By then the client may be closed or another session may have
        // been started, and the new token must not be put into that one.
        if (_closed || !_online || _online->serial != serial)
            return;
        const std::optional<QString> token = renewed.ok() ? renewed.value() : std::nullopt;
        if (token && !token->isEmpty()) {
            // Stored as well as sent, so that reconnects use the renewed token too.
            _online->token = token;
            _sendOnline();
        } else {
            emit errors(net_error_text_322::kvEntryExpiredText());
        }
    });
    return true;
}

bool LobbyClient::takeNeedLogin()
{
    // Reading clears the flag, so one expired login is acted on once.
    return std::exchange(_needLogin, false);
}

Pending<std::monostate> LobbyClient::close()
{
    // A second call gets the pending result of the first and starts nothing again.
    if (_closing)
        return _closing->pending();
    // Set before the socket is touched, so that its end neither plans a reconnect nor shows an
    // error.
    _closed = true;
    _reconnect.cancel();
    _onlineLimit.cancel();
    _closing.emplace();
    const Pending<std::monostate> done = _closing->pending();
    if (!_socket) {
        _closing->resolve({});
        return done;
    }
    // A guarded pointer, because the socket may be deleted before the time bound fires; the
    // callback then finds null and does nothing.
    QPointer<QWebSocket> socket = _socket;
    _closeBound = Clock::current().singleShot(kLobbyCloseBoundMs, this, [socket] {
        if (socket)
            socket->abort();
    });
    // A socket still connecting has no closing handshake to make.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else
        socket->abort();
    // A socket that had not connected yet ends at once, and may not say so.
    if (socket && socket == _socket && socket->state() == QAbstractSocket::UnconnectedState)
        _onSocketEnded(socket);
    // Resolved by _onSocketDone, either already during the abort above or once the closing
    // handshake ends or runs out of time.
    return done;
}

// --- Notices ---------------------------------------------------------------------------

void LobbyClient::requestList()
{
    _send(lobbyMessage("list"));
}

void LobbyClient::requestGames(std::optional<qint64> room)
{
    Json m = lobbyMessage("games");
    if (room)
        m["room"] = *room;
    _send(m);
}

void LobbyClient::setConds(const Json& conds)
{
    Json m = lobbyMessage("set_conds");
    m["conds"] = conds;
    _send(m);
}

void LobbyClient::seek(const Json& conds)
{
    Json m = lobbyMessage("seek");
    m["conds"] = conds;
    _send(m);
}

void LobbyClient::cancel()
{
    _send(lobbyMessage("cancel"));
}

void LobbyClient::challenge(const QString& uid, const Json& conds)
{
    _challenge(uid, conds, nullptr);
}

void LobbyClient::challenge(const QString& uid, const Json& conds, const Json& lesson)
{
    _challenge(uid, conds, &lesson);
}

void LobbyClient::_challenge(const QString& uid, const Json& conds, const Json* lesson)
{
    Json m = lobbyMessage("challenge");
    m["to"] = kvjson::fromQString(uid);
    m["conds"] = conds;
    // The key is left out for an ordinary game; the two public overloads differ in nothing else.
    if (lesson)
        m["lesson"] = *lesson;
    _send(m);
}

void LobbyClient::decline(qint64 oid)
{
    _send(lobbyOfferMessage("decline", oid));
}

void LobbyClient::confirm(qint64 oid)
{
    _send(lobbyOfferMessage("confirm", oid));
}

void LobbyClient::extendOffer(qint64 oid)
{
    _send(lobbyOfferMessage("extend", oid));
}

void LobbyClient::adjustOffer(qint64 oid, const Json& changes)
{
    Json m = lobbyOfferMessage("adjust", oid);
    m["changes"] = changes;
    _send(m);
}

void LobbyClient::setAway(bool away)
{
    Json m = lobbyMessage("away");
    m["away"] = away;
    _send(m);
}

void LobbyClient::setActivity(const std::optional<QString>& state)
{
    Json m = lobbyMessage("activity");
    // No state is sent as null, not by leaving the key out.
    m["state"] = lobbyTextOrNull(state);
    _send(m);
}

void LobbyClient::sendChat(const QString& text, const QStringList& to)
{
    Json m = lobbyMessage("chat");
    m["text"] = kvjson::fromQString(text);
    // Without chosen members the key is left out altogether, so an empty list is not sent.
    if (!to.isEmpty()) {
        Json names = Json::array();
        for (const QString& name : to)
            names.push_back(kvjson::fromQString(name));
        m["to"] = names;
    }
    _send(m);
}

void LobbyClient::leaveGame(const QString& gameId, bool byUser)
{
    Json m = lobbyMessage("leave_game");
    // An id that reads as a decimal integer goes out as a JSON number, "1234" as 1234; any other
    // id stays text.
    if (const std::optional<qint64> id = lobby_fields::decimalInteger(gameId))
        m["game"] = *id;
    else
        m["game"] = kvjson::fromQString(gameId);
    // Sent only when false, so a message without the key stands for the user's own leaving.
    if (!byUser)
        m["by_user"] = false;
    _send(m);
}

void LobbyClient::observeGame(qint64 gameId)
{
    Json m = lobbyMessage("observe");
    m["game"] = gameId;
    _send(m);
}

void LobbyClient::unobserveGame(qint64 gameId)
{
    Json m = lobbyMessage("unobserve");
    m["game"] = gameId;
    _send(m);
}

void LobbyClient::setReviewSpan(qint64 span)
{
    // Kept in the session too, or the next reconnect would announce the old span.
    if (_online)
        _online->reviewSpan = span;
    Json m = lobbyMessage("review_span");
    m["value"] = span;
    _send(m);
}

void LobbyClient::kifuSearch(const lobby_client::KifuSearchParams& params)
{
    _send(lobby_client::buildKifuSearchQuery(params));
}

void LobbyClient::kifuView(const KifuEntry& entry, std::optional<bool> mailScope,
                           const std::optional<QString>& memberType, const std::optional<QString>& token)
{
    _send(lobby_client::buildKifuViewQuery(entry, mailScope, memberType, token));
}

void LobbyClient::requestRankLadder()
{
    _send(lobbyMessage("rank_ladder"));
}

// --- Requests with an answer ---------------------------------------------------------

template <class T, class Read>
Pending<std::optional<T>> LobbyClient::_request(RequestKind kind, const Json& message, Read read)
{
    const LobbyKindSpec& spec = kLobbyKinds[size_t(kind)];
    // An unusable address is the one case that fails with a transport error; after that, a request
    // ends with a value or with an empty result.
    if (spec.opensSocket && !_open())
        return Pending<std::optional<T>>::failed(lobbyAddressFailure(_address));

    Promise<std::optional<T>> promise;
    const quint64 serial = ++_requestSerial;
    // The request type is kept out of the table by storing closures: `answer` reads and resolves,
    // `none` gives the empty result, and `refuse` hands over a failure map where the kind has one.
    // Each holds its own copy of the promise.
    Outstanding request{kind, Timer(), {}, {}, {}};
    request.answer = [promise, read](const Json& answer) {
        std::optional<T> value = read(answer);
        // False tells _endRequest that the answer could not be read; the promise is left open and
        // the request keeps waiting.
        if (!value)
            return false;
        promise.resolve(std::move(value));
        return true;
    };
    request.none = [promise] { promise.resolve(std::nullopt); };
    // A failure map is itself Json, so only requests with a Json result can carry it; for the
    // others an error ends in the empty result.
    if constexpr (std::is_same_v<T, Json>) {
        if (spec.failureMapOnError)
            request.refuse = [promise](const Json& failureMap) { promise.resolve(failureMap); };
    }
    // A request still waiting in this slot keeps only its own time limit.
    _slots[size_t(kind)] = serial;
    // Registered before the message is sent, so that whatever the sending sets off already finds
    // the request.
    _requests.emplace(serial, std::move(request));
    _send(message);
    _requests.at(serial).limit = Clock::current().singleShot(spec.limitMs, this, [this, serial] { _expire(serial); });
    return promise.pending();
}

void LobbyClient::_endRequest(RequestKind kind, const Json& answer)
{
    // Answers carry no serial here and are matched by kind alone. If two logins wait as 4 and 7,
    // the slot holds 7, and the next "login_ok" goes to 7 while 4 runs to its time limit.
    const quint64 serial = _slots[size_t(kind)];
    if (serial == 0)
        return;  // late, or meant for another client
    const auto it = _requests.find(serial);
    if (it == _requests.end() || !it->second.answer(answer))
        return;  // an answer that breaks its kinds ends nothing
    _forget(serial);
}

void LobbyClient::_expire(quint64 serial)
{
    const auto it = _requests.find(serial);
    // The request may have been answered before its timer ran; it is then gone from the map.
    if (it == _requests.end())
        return;
    it->second.none();
    _forget(serial);
}

void LobbyClient::_failPending()
{
    // Walks the slots, not the map, so a request pushed out of its slot by a newer one is not
    // ended here. The serial is copied because _forget sets the slot to 0 during the walk.
    for (const quint64 serial : _slots) {
        if (serial == 0)
            continue;
        if (const auto it = _requests.find(serial); it != _requests.end())
            it->second.none();
        _forget(serial);
    }
}

void LobbyClient::_forget(quint64 serial)
{
    const auto it = _requests.find(serial);
    if (it == _requests.end())
        return;
    quint64& slot = _slots[size_t(it->second.kind)];
    // The slot is cleared only if it still points at this request. When the older of two equal
    // requests expires, the newer one keeps its slot and can still be answered. The kind is read
    // through the iterator, so the erase has to come last.
    if (slot == serial)
        slot = 0;
    _requests.erase(it);
}

Pending<std::optional<TUserIdentity>> LobbyClient::login(const QString& loginId, const QString& password)
{
    Json m = lobbyMessage("login");
    m["login_id"] = kvjson::fromQString(loginId);
    m["password"] = kvjson::fromQString(password);
    // The answer is resolved as it was read, with no check here that it names a member.
    return _request<TUserIdentity>(RequestKind::login, m,
                                   [](const Json& a) { return lobbyRead(TUserIdentity::fromJson(a)); });
}

Pending<std::optional<Json>> LobbyClient::changeNames(const std::optional<QString>& token, qint64 slot,
                                                      const QString& newId, const QString& newNickname)
{
    Json m = lobbyMessage("change_names");
    m["token"] = lobbyTextOrNull(token);
    m["slot"] = slot;
    m["new_id"] = kvjson::fromQString(newId);
    m["new_nickname"] = kvjson::fromQString(newNickname);
    return _request<Json>(RequestKind::changeNames, m, [](const Json& a) {
        Json r = lobbyAnswerMap();
        // Passed on as received, null when absent, so a caller must check the kind before using
        // it.
        r["slot"] = lobbyReceived(a, "slot");
        r["id"] = lobbyReceived(a, "id");
        r["nickname"] = lobbyReceived(a, "nickname");
        return lobbyRead(r);
    });
}

Pending<std::optional<KvMemberInfo>> LobbyClient::memberInfo(const std::optional<QString>& token)
{
    Json m = lobbyMessage("member_info");
    m["token"] = lobbyTextOrNull(token);
    // The one reader here that can refuse an answer: a broken slot list leaves the request open
    // until a good answer, an error or the time limit.
    return _request<KvMemberInfo>(RequestKind::memberInfo, m, &KvMemberInfo::fromJson);
}

Pending<std::optional<Json>> LobbyClient::changePassword(const std::optional<QString>& token, const QString& current,
                                                         const QString& next)
{
    Json m = lobbyMessage("change_password");
    m["token"] = lobbyTextOrNull(token);
    m["current"] = kvjson::fromQString(current);
    m["new"] = kvjson::fromQString(next);
    return _request<Json>(RequestKind::changePassword, m, [](const Json& a) {
        Json r = lobbyAnswerMap();
        // Rebuilt field by field, so the caller gets a map with known keys and nothing else the
        // server sent.
        r["mailed"] = LobbyFields(a).flag("mailed");
        return lobbyRead(r);
    });
}

Pending<std::optional<Json>> LobbyClient::declareRank(const std::optional<QString>& token, qint64 normal)
{
    Json m = lobbyMessage("declare_rank");
    m["token"] = lobbyTextOrNull(token);
    m["normal"] = normal;
    return _request<Json>(RequestKind::declareRank, m, [](const Json& a) {
        const LobbyFields f(a);
        Json r = lobbyAnswerMap();
        r["normal_label"] = kvjson::fromQString(f.textOr("normal_label", {}));
        r["net_label"] = kvjson::fromQString(f.textOr("net_label", {}));
        return lobbyRead(r);
    });
}

Pending<std::optional<Json>> LobbyClient::forgotPassword(const QString& loginId, const QString& email)
{
    Json m = lobbyMessage("forgot_password");
    m["login_id"] = kvjson::fromQString(loginId);
    m["email"] = kvjson::fromQString(email);
    return _request<Json>(RequestKind::forgotPassword, m, [](const Json& a) {
        Json r = lobbyAnswerMap();
        r["text"] = kvjson::fromQString(LobbyFields(a).textOr("text", {}));
        return lobbyRead(r);
    });
}

Pending<std::optional<bool>> LobbyClient::forgotState()
{
    // Needs no token and opens the line itself. An empty result is distinct from false: it means
    // that no answer came, not that the function is closed.
    return _request<bool>(RequestKind::forgotState, lobbyMessage("forgot_state"),
                          [](const Json& a) { return lobbyRead(LobbyFields(a).flag("open")); });
}

Pending<std::optional<KvFeeCredit>> LobbyClient::feeCreditState(const std::optional<QString>& token)
{
    Json m = lobbyMessage("fee_credit_state");
    m["token"] = lobbyTextOrNull(token);
    return _request<KvFeeCredit>(RequestKind::feeCreditState, m,
                                 [](const Json& a) { return lobbyRead(KvFeeCredit::of(a)); });
}

Pending<std::optional<Json>> LobbyClient::feeCardPage(const std::optional<QString>& token)
{
    Json m = lobbyMessage("fee_card_page");
    m["token"] = lobbyTextOrNull(token);
    return _request<Json>(RequestKind::feeCardPage, m, [](const Json& a) {
        Json r = lobbyAnswerMap();
        r["url"] = kvjson::fromQString(LobbyFields(a).textOr("url", {}));
        return lobbyRead(r);
    });
}

Pending<std::optional<Json>> LobbyClient::feeCardRemove(const std::optional<QString>& token)
{
    Json m = lobbyMessage("fee_card_remove");
    m["token"] = lobbyTextOrNull(token);
    // The answer's content is not used; its arrival alone is the success.
    return _request<Json>(RequestKind::feeCardRemove, m, [](const Json&) { return lobbyRead(lobbyAnswerMap()); });
}

Pending<std::optional<KvWithdraw>> LobbyClient::withdrawState(const std::optional<QString>& token)
{
    Json m = lobbyMessage("withdraw_state");
    m["token"] = lobbyTextOrNull(token);
    return _request<KvWithdraw>(RequestKind::withdrawState, m,
                                [](const Json& a) { return lobbyRead(KvWithdraw::of(a)); });
}

Pending<std::optional<Json>> LobbyClient::withdrawApply(const std::optional<QString>& token, const QString& password,
                                                        const QString& reason)
{
    Json m = lobbyMessage("withdraw_apply");
    m["token"] = lobbyTextOrNull(token);
    m["password"] = kvjson::fromQString(password);
    m["reason"] = kvjson::fromQString(reason);
    return _request<Json>(RequestKind::withdrawApply, m, [](const Json& a) {
        const LobbyFields f(a);
        Json r = lobbyAnswerMap();
        // The two days stay as received, null included, while flags and state get defaults; a
        // caller can thus tell a day not given from one that was.
        r["planned"] = lobbyReceived(a, "planned");
        r["applied"] = lobbyReceived(a, "applied");
        r["immediate"] = f.flag("immediate");
        r["mailed"] = f.flag("mailed");
        r["state"] = kvjson::fromQString(f.textOr("state", {}));
        return lobbyRead(r);
    });
}

Pending<std::optional<Json>> LobbyClient::withdrawCancel(const std::optional<QString>& token)
{
    Json m = lobbyMessage("withdraw_cancel");
    m["token"] = lobbyTextOrNull(token);
    return _request<Json>(RequestKind::withdrawCancel, m, [](const Json& a) {
        Json r = lobbyAnswerMap();
        r["planned"] = lobbyReceived(a, "planned");
        r["state"] = kvjson::fromQString(LobbyFields(a).textOr("state", {}));
        return lobbyRead(r);
    });
}

Pending<std::optional<Json>> LobbyClient::lessonExtend(const QString& gameId)
{
    Json m = lobbyMessage("lesson_extend");
    // Sent as text in every case, unlike leaveGame, which turns a decimal id into a number.
    m["game"] = kvjson::fromQString(gameId);
    return _request<Json>(RequestKind::lessonExtend, m, [](const Json& a) {
        Json r = lobbyAnswerMap();
        r["minutes"] = lobbyReceived(a, "minutes");
        r["amount"] = lobbyReceived(a, "amount");
        r["message"] = kvjson::fromQString(LobbyFields(a).textOr("message", {}));
        return lobbyRead(r);
    });
}

// --- Received messages ---------------------------------------------------------------

void LobbyClient::_onMessage(const QString& text)
{
    // Text still arriving during the closing handshake is ignored, so a request waiting at that
    // time ends when the line does.
    if (_closed)
        return;
    const LobbyInbound inbound = LobbyInbound::read(text, lobby_bounds::kMessage, _seen.get());
    const Json& message = inbound.message;
    if (!message.is_object())
        return;
    // Done ahead of the type, since a move to another room may ride on any message. It is
    // signalled before the message's own content, so a roster that comes with it arrives after the
    // room change.
    _moveRoom(message);
    const Json* type = kvjson::member(message, "type");
    if (!type || !type->is_string())
        return;
    const std::string& name = type->get_ref<const std::string&>();
    // These two get the whole inbound object because their records may already have been read
    // along with the text; the other handlers need just the JSON.
    if (name == "list")
        _onList(inbound);
    else if (name == "games")
        _onGames(inbound);
    else
        _dispatch(name, message);
}

void LobbyClient::_moveRoom(const Json& message)
{
    const Json* moved = kvjson::member(message, "moved_room");
    if (!moved || !moved->is_object())
        return;
    const Json* to = kvjson::member(*moved, "to");
    const std::optional<qint64> room = to ? num_read::asIntOrNull(*to) : std::nullopt;
    if (!room)
        return;
    // Without this a reconnect would ask for the room the member has left.
    if (_online)
        _online->room = room;
    emit movedRoom(*room);
}

void LobbyClient::_dispatch(const std::string& type, const Json& message)
{
    using Handler = void (*)(LobbyClient&, const Json&);
    using Kind = RequestKind;
    // Built once, on first use, and shared by all clients, which is why the lambdas capture
    // nothing and get the client as an argument. A type answered by a request needs its "_ok"
    // entry here, or the request could end only by error, lost line or time limit.
    static const std::unordered_map<std::string, Handler> handlers = {
        {"online_ok", [](LobbyClient& c, const Json& m) { c._onOnlineOk(m); }},
        {"queued", [](LobbyClient& c, const Json&) { emit c.status(QStringLiteral("queued")); }},
        {"cancel_ok", [](LobbyClient& c, const Json&) { emit c.status(QStringLiteral("cancelled")); }},
        {"away_ok",
         [](LobbyClient& c, const Json& m) {
             emit c.status(LobbyFields(m).textOr("status", QStringLiteral("online")));
         }},
        {"match_offer",
         [](LobbyClient& c, const Json& m) {
             // An offer that cannot be read is dropped without a signal.
             if (const std::optional<MatchOffer> o = MatchOffer::fromJson(m))
                 emit c.offer(*o);
         }},
        {"offer_update",
         [](LobbyClient& c, const Json& m) {
             if (const std::optional<OfferUpdate> u = OfferUpdate::fromJson(m))
                 emit c.offerUpdates(*u);
         }},
        {"offer_extended",
         [](LobbyClient& c, const Json& m) {
             if (const std::optional<OfferExtended> e = OfferExtended::fromJson(m))
                 emit c.offerExtended(*e);
         }},
        {"offer_confirmed",
         [](LobbyClient& c, const Json& m) { emit c.offerConfirmed(LobbyFields(m).integerOr("oid", -1)); }},
        {"event_seat_ready",
         [](LobbyClient& c, const Json& m) {
             const LobbyFields f(m);
             // Without a game there is no seat to enter, so nothing is signalled.
             if (!f.value("game"))
                 return;
             // A missing room does not equal 6 and takes the ordinary path.
             if (f.optionalInteger("room") == 6)
                 emit c.lessonSeatReady(f.text("game"));
             else
                 emit c.seatReady(f.text("game"));
         }},
        {"matched", [](LobbyClient& c, const Json& m) { emit c.matched(MatchInfo::fromJson(m)); }},
        {"match_cancelled",
         [](LobbyClient& c, const Json& m) {
             emit c.cancelled(LobbyFields(m).textOr("reason", QStringLiteral("取消")));
         }},
        {"lesson_notice",
         [](LobbyClient& c, const Json& m) { emit c.lessonNotice(LobbyFields(m).textOr("text", {})); }},
        {"chat", [](LobbyClient& c, const Json& m) { emit c.chat(ChatEvent::fromChat(m, c._ownUid)); }},
        {"chat_peer_left", [](LobbyClient& c, const Json& m) { emit c.chat(ChatEvent::peerLeft(m)); }},
        {"chat_blocked",
         [](LobbyClient& c, const Json& m) {
             if (const std::optional<ChatEvent> e = ChatEvent::blocked(m))
                 emit c.chat(*e);
         }},
        {"leave_game_ok", [](LobbyClient&, const Json&) {}},
        {"login_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::login, m); }},
        {"member_info_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::memberInfo, m); }},
        {"change_names_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::changeNames, m); }},
        {"change_password_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::changePassword, m); }},
        {"declare_rank_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::declareRank, m); }},
        {"forgot_state_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::forgotState, m); }},
        {"forgot_password_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::forgotPassword, m); }},
        {"fee_credit_state_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::feeCreditState, m); }},
        {"fee_card_page_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::feeCardPage, m); }},
        {"lesson_extend_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::lessonExtend, m); }},
        {"fee_card_remove_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::feeCardRemove, m); }},
        {"withdraw_state_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::withdrawState, m); }},
        {"withdraw_apply_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::withdrawApply, m); }},
        {"withdraw_cancel_ok", [](LobbyClient& c, const Json& m) { c._endRequest(Kind::withdrawCancel, m); }},
        {"kifu_search_result",
         [](LobbyClient& c, const Json& m) {
             if (const std::optional<KifuSearchResult> r = KifuSearchResult::fromJson(m))
                 emit c.kifuResults(*r);
         }},
        {"kifu_view_result",
         [](LobbyClient& c, const Json& m) { emit c.kifuViewResults(KifuViewResult::fromJson(m)); }},
        {"rank_ladder",
         [](LobbyClient& c, const Json& m) {
             if (const auto ladder = lobby_client::parseRankLadder(lobbyReceived(m, "ladder")))
                 emit c.rankLadder(*ladder);
         }},
        {"rooms",
         [](LobbyClient& c, const Json& m) {
             if (const auto rooms = lobby_client::parseRooms(lobbyReceived(m, "rooms")))
                 emit c.rooms(*rooms);
         }},
        {"forced_logout",
         [](LobbyClient& c, const Json& m) {
             // Comes before the signal, so that a line dropped by the server afterwards, or by a
             // listener during it, is not opened again.
             c._autoReconnect = false;
             emit c.forcedLogout(LobbyFields(m).textOr("reason", {}));
         }},
        {"unknown_op", [](LobbyClient& c, const Json&) { emit c.errors(net_error_text_322::kvUpdateAppText()); }},
        {"error", [](LobbyClient& c, const Json& m) { c._onError(m); }},
    };
    // A type not in the table is passed over quietly.
    const auto it = handlers.find(type);
    if (it != handlers.end())
        it->second(*this, message);
}

void LobbyClient::_onOnlineOk(const Json& message)
{
    const LobbyFields f(message);
    // An answer without a uid leaves the one given at connect.
    if (const std::optional<QString> uid = f.optionalText("uid"))
        _ownUid = uid;
    // The sign-on succeeded, so the time limit must not abort the line, and the next drop starts
    // again at the 2 second delay.
    _onlineLimit.cancel();
    _attempts = 0;
    KvRelogin::passed(_online ? _online->token : std::nullopt);
    emit connection(QStringLiteral("online"));
    emit status(QStringLiteral("online"));
    // No signal when the key is missing, so listeners keep what they had; a value that is not a
    // boolean counts as not allowed.
    if (const Json* canChat = f.value("can_chat"))
        emit chatAllowed(canChat->is_boolean() && canChat->get<bool>());

    const Json* seated = f.value("games");
    if (seated && seated->is_array() && !seated->empty()) {
        // The cut is by position: of 20 entries the first 16 are looked at, and one without a game
        // uses up its place.
        const std::size_t kept = std::min(seated->size(), std::size_t(lobby_bounds::kRejoinGames));
        // Each usable seat gets its own signal, in the order sent.
        for (std::size_t i = 0; i < kept; ++i)
            if (const Json& game = (*seated)[i]; game.is_object() && LobbyFields(game).value("game"))
                emit rejoin(RejoinInfo::fromJson(game));
    } else if (f.textOr("status", {}) == QLatin1String("in_game") && f.value("game")) {
        // A single game may be described by the message itself. This form is used only when
        // "games" is missing, empty or not a list.
        emit rejoin(RejoinInfo::fromJson(message));
    }
}

void LobbyClient::_onList(const LobbyInbound& inbound)
{
    const Json& message = inbound.message;
    LobbyFields f(message);
    QList<LobbyPlayer> listed;
    LobbyListOrigin origin;
    // The roster either comes ready with the inbound message, together with its origin, or is read
    // here element by element, with the origin left at its default.
    if (inbound.players) {
        if (inbound.players->broken)
            return;
        listed = inbound.players->records;
        origin = inbound.players->origin;
    } else {
        const Json* roster = f.list("players", lobby_bounds::kRoomMembers);
        if (!roster)
            return;
        listed.reserve(qsizetype(roster->size()));
        for (const Json& element : *roster) {
            // One bad element drops the whole list, because a roster with a gap would show a
            // member as gone.
            if (!element.is_object())
                return;
            listed.append(LobbyPlayer::fromJson(element));
        }
    }
    bool broken = false;
    const std::optional<LobbySelfInfo> self = LobbySelfInfo::fromList(message, &broken);
    const RoomMessage roomMessage = RoomMessage::fromList(message, &broken);
    const Json* telop = f.value("telop");
    QList<qint64> seeking;
    if (const Json* rooms = f.list("my_seek_rooms", lobby_bounds::kRooms)) {
        // Rooms that are not integers are skipped, while a value that is not a list spoils the
        // message.
        for (const Json& room : *rooms)
            if (const std::optional<qint64> id = num_read::asIntOrNull(room))
                seeking.append(*id);
    }
    // Everything is read before the first signal. A message refused here has changed nothing on
    // the screen, so listeners do not see a new roster beside old seek rooms.
    if (broken || f.broken())
        return;

    emit players(listed, origin);
    if (self)
        emit selfInfo(*self);
    emit roomMessages(roomMessage);
    if (telop && telop->is_string())
        emit telops(kvjson::textForm(*telop));
    // Sent even when empty, so that seeks which have ended are cleared; the telop, in contrast, is
    // signalled only when text came.
    emit seekRooms(seeking);
}

void LobbyClient::_onGames(const LobbyInbound& inbound)
{
    // Games already read with the text are final: if they are broken, the message is dropped and
    // not read a second time.
    if (inbound.games) {
        if (!inbound.games->broken)
            emit games(inbound.games->records, inbound.games->origin);
        return;
    }
    LobbyFields f(inbound.message);
    const Json* list = f.list("games", lobby_bounds::kRoomGames);
    if (!list)
        return;
    QList<OngoingGame> ongoing;
    ongoing.reserve(qsizetype(list->size()));
    for (const Json& element : *list) {
        if (!element.is_object())
            return;
        std::optional<OngoingGame> game = OngoingGame::fromJson(element);
        // As with the roster, one unreadable game refuses the whole list.
        if (!game)
            return;
        ongoing.append(std::move(*game));
    }
    emit games(ongoing, {});
}

void LobbyClient::_onError(const Json& message)
{
    // An error answers the online message too; a renewal sends it again, limited anew.
    _onlineLimit.cancel();
    const LobbyFields f(message);
    const QString code = f.textOr("code", {});
    if (code == QLatin1String("already_online")) {
        // Reconnecting would meet the same refusal again, so it stops, and the refusal goes out by
        // its own signal instead of the general one.
        _autoReconnect = false;
        emit loginRejected(f.textOr("error", {}));
        return;
    }
    // When a renewal can be tried the error is not shown; the outcome of the renewal decides what
    // the user sees.
    if (code == QLatin1String("need_login") && _reloginOnline322())
        return;

    const Json error = lobbyReceived(message, "error");
    const bool needLogin = net_error_text_322::kvIsNeedLoginText(f.optionalText("error"));
    // Worked out before requests are ended below, since ending them empties the slots this looks
    // at.
    bool memberPending = false;
    for (size_t k = 0; k < _slots.size(); ++k)
        memberPending = memberPending || (_slots[k] != 0 && kLobbyKinds[k].memberKind);
    // Kept for takeNeedLogin, so whoever sees a member request fail can find out that the login
    // had expired.
    if (needLogin)
        _needLogin = true;

    const QString shown = net_error_text_322::kvLobbyErrorText(error);
    Json failure = Json::object();
    failure["ok"] = false;
    failure["error"] = kvjson::fromQString(shown);
    // The error is not matched to one request, so every waiting kind marked as ended by errors
    // ends together: those with a failure map get the shown text, the rest an empty result.
    for (size_t k = 0; k < _slots.size(); ++k) {
        const quint64 serial = _slots[k];
        if (serial == 0 || !kLobbyKinds[k].endedByError)
            continue;
        if (const auto it = _requests.find(serial); it != _requests.end()) {
            if (it->second.refuse)
                it->second.refuse(failure);
            else
                it->second.none();
        }
        _forget(serial);
    }
    // With a member request waiting, an expired login is left to whoever made that request, and
    // the general message would only repeat it.
    if (!(needLogin && memberPending))
        emit errors(shown);
}
