/*
 * Accepts WebSocket connections, numbers each one as a peer, and turns its JSON messages into
 * calls on the rooms, the accounts and the game records, whose answers go back as JSON text. A
 * message is first recorded and offered to the fault script, which may answer it, swallow it or
 * delay it. Otherwise its type picks the handler: "online" and "login" first, then account
 * requests, then what needs an online session. Work refers to a connection by its number and looks
 * the socket up when it is needed, since the connection may have gone meanwhile. Session messages
 * do nothing until "online" has tied a member to the peer.
 */
#include "localservice/lobby_side.h"

#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/json/json_shallow.h"
#include "util/text/num_read.h"

#include <QHash>
#include <QSet>
#include <QWebSocket>

#include <vector>

namespace {

const QString kLobbyNeedLogin = QStringLiteral("認証が必要です");

// One refusal for a token that is missing, unknown or expired, so the client sees no difference
// between them.
Json lobbyNeedLoginError()
{
    return LobbyAccounts::error("need_login", kLobbyNeedLogin);
}

// A missing key and a value of another type both give none: {"token": 5} reads as if no token had
// been sent.
std::optional<QString> lobbyTextMember(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v && v->is_string() ? std::optional<QString>(kvjson::toQString(v->get<std::string>())) : std::nullopt;
}

std::optional<qint64> lobbyIntegerMember(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v ? num_read::asIntOrNull(*v) : std::nullopt;
}

// Gives an empty object for a missing key or a value of another type, so the rooms can count on an
// object for conditions and changes.
Json lobbyObjectMember(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v && v->is_object() ? *v : Json::object();
}

// The service's user ids are the members' numbers; a lesson application names its
// teacher by reading the teacher's uid as one.
QString lobbyMemberUid(const MemberBook::Member& member)
{
    return QString::number(member.id);
}

// A member's seat under `shown`, its first name unless a session shows another.
LobbySeat lobbySeatOf(const MemberBook::Member& member, const QString& shown)
{
    // Rank and rank label stay empty because the rooms read a member's own from the member book
    // through the id; only residents carry them in the seat.
    return LobbySeat{member.id, lobbyMemberUid(member), shown, 0, {}};
}

LobbySeat lobbySeatOf(const MemberBook::Member& member)
{
    return lobbySeatOf(member, member.name);
}

}  // namespace

// The rooms hold no sockets: they speak through the given function, which finds the peer's socket
// at the time of each send.
LobbySide::LobbySide(FaultScript& faults, MemberBook& members, QObject* parent)
    : QObject(parent), _faults(faults), _members(members), _accounts(members),
      _rooms([this](quint64 peer, const Json& message) { _send(peer, message); }, members),
      _server(QStringLiteral("korvane-localservice lobby"), QWebSocketServer::NonSecureMode)
{
    QObject::connect(&_server, &QWebSocketServer::newConnection, this, &LobbySide::_accept);
}

// The signals are cut before the abort, because a "disconnected" would run _gone, which erases
// from the map this loop is walking. The sockets have no parent, so they must be deleted here.
LobbySide::~LobbySide()
{
    for (auto& [id, peer] : _peers) {
        QObject::disconnect(peer.socket, nullptr, this, nullptr);
        peer.socket->abort();
        delete peer.socket;
    }
}

// Answers the bound port, or 0 when listening fails. With port 0 the system picks a free one, so
// the URL is built from the server's port and not from the argument.
quint16 LobbySide::listen(const QHostAddress& address, quint16 port)
{
    if (!_server.listen(address, port))
        return 0;
    _url = QStringLiteral("ws://%1:%2/lobby").arg(address.toString()).arg(_server.serverPort());
    return _server.serverPort();
}

void LobbySide::_accept()
{
    // Takes whatever is pending, so a signal that finds several connections waiting leaves none
    // behind.
    while (QWebSocket* socket = _server.nextPendingConnection()) {
        // Numbers only go up and are not given again, so delayed work for a connection that has
        // gone cannot reach a later one.
        const quint64 id = _nextPeer++;
        // Qt makes the socket a child of the server. Without a parent it is deleted in one place
        // only: in _gone, or in the destructor if it is still connected then.
        socket->setParent(nullptr);
        socket->setMaxAllowedIncomingMessageSize(quint64(kMaxClientMessageBytes));
        socket->setMaxAllowedIncomingFrameSize(quint64(kMaxClientMessageBytes));
        // Qt's reader refuses a text frame that ends inside a character, and its writer
        // splits long messages anywhere: every message goes as one frame.
        socket->setOutgoingFrameSize(socket->maxOutgoingFrameSize());
        // The entry must exist before the signals are connected, as both handlers find the
        // connection through it.
        _peers[id].socket = socket;
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this, id](const QString& text) { _onText(id, text); });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, id] { _gone(id); });
    }
}

// Runs for any end of a connection, whether the client left or this side closed or aborted it.
void LobbySide::_gone(quint64 peer)
{
    const auto it = _peers.find(peer);
    if (it == _peers.end())
        return;
    // The rooms let the member go while the peer is still in the map; after this no lookup by user
    // id leads to the entry erased below.
    _rooms.leave(peer);
    // This runs inside the socket's own signal, so deleting it at once would destroy the sender
    // while it is still emitting.
    it->second.socket->deleteLater();
    _peers.erase(it);
}

// Each message gets a path made of its type, under which faults are scripted: {"type": "seek"}
// becomes "/lobby/seek". Text that is no object, or has no text type, gets the bare "/lobby/".
void LobbySide::_onText(quint64 peer, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const Json message = kvjson::parseShallow(QByteArrayView(bytes), 64);
    const QString type = message.is_object() ? lobbyTextMember(message, "type").value_or(QString()) : QString();
    LocalRequest request;
    request.method = "WS";
    request.path = QStringLiteral("/lobby/") + type;
    request.body = bytes;
    // Recorded before the fault is looked up, so a message that is swallowed or answered by script
    // still shows in the record.
    _faults.record(request);
    _received.append(type);
    // One type is added per message, so dropping one is enough to keep the list at its limit; the
    // oldest goes first.
    if (_received.size() > kReceivedKept)
        _received.removeFirst();

    const std::optional<Fault> fault = _faults.take(request.path);
    if (!fault) {
        _handle(peer, message);
        return;
    }
    // A scripted answer is sent as it stands, without being parsed, so it need not be valid JSON,
    // and the message itself has no effect. A late one is copied and handled after its delay, so
    // messages that arrive meanwhile are handled before it.
    switch (fault->kind) {
        case Fault::Kind::answer:
            if (const auto it = _peers.find(peer); it != _peers.end())
                it->second.socket->sendTextMessage(QString::fromUtf8(fault->answer.body));
            return;
        case Fault::Kind::never:
            return;
        case Fault::Kind::late:
            Clock::current()
                .singleShot(fault->delayMs, this, [this, peer, message] { _handle(peer, message); })
                .detach();
            return;
    }
}

void LobbySide::_handle(quint64 peer, const Json& message)
{
    // A delayed message may come up after its connection has gone. The handlers below rely on this
    // check when they fetch the peer with at(), which throws for an unknown number.
    if (!_peers.count(peer))
        return;
    if (!message.is_object()) {
        _send(peer, Json{{"type", "unknown_op"}});
        return;
    }
    const std::optional<QString> token = lobbyTextMember(message, "token");
    // Checked before the type is looked at, so an expiry can strike any message that carries a
    // token, not only account requests.
    if (token && _faults.takeExpired(token)) {
        _send(peer, lobbyNeedLoginError());
        return;
    }
    // Each of the two handlers answers false, with nothing sent, for a type that is not its own;
    // "unknown_op" goes out only when both do.
    const QString type = lobbyTextMember(message, "type").value_or(QString());
    if (type == QLatin1String("online"))
        _online(peer, message);
    else if (type == QLatin1String("login"))
        _login(peer, message);
    else if (!_handleAccount(peer, type, message) && !_handleSession(peer, type, message))
        _send(peer, Json{{"type", "unknown_op"}});
}

// Ties a member to the connection. A refused attempt leaves an earlier session as it was, and a
// second success replaces the member.
void LobbySide::_online(quint64 peer, const Json& message)
{
    // By token, shown under its session's public name, or by member id for a member the
    // general API has seen, under its first name.
    std::optional<MemberBook::Member> member;
    QString shown;
    // The uid is read only when no token text was sent: a message with an unknown token is refused
    // even if its uid is right.
    if (const std::optional<QString> token = lobbyTextMember(message, "token")) {
        if (const MemberBook::Member* holder = _members.holder(token, MemberBook::TokenKind::ws)) {
            member = *holder;
            shown = _members.publicName(token, MemberBook::TokenKind::ws);
        }
    } else if (const std::optional<QString> uid = lobbyTextMember(message, "uid")) {
        for (const MemberBook::Member& m : _members.members())
            if (lobbyMemberUid(m) == *uid) {
                member = m;
                shown = m.name;
            }
    }
    if (!member) {
        _send(peer, lobbyNeedLoginError());
        return;
    }
    Peer& p = _peers.at(peer);
    p.member = *member;
    p.uid = lobbyMemberUid(*member);
    const LobbySeat seat = lobbySeatOf(*member, shown);

    Json ok = Json::object();
    ok["type"] = "online_ok";
    ok["uid"] = kvjson::fromQString(p.uid);
    ok["name"] = kvjson::fromQString(shown);
    ok["can_chat"] = true;
    // The answer goes out before the member enters the room, so the client knows who it is and
    // which games it still sits in before the roster arrives.
    ok["games"] = _rooms.seatedGames(member->id);
    _send(peer, ok);
    _rooms.enter(peer, seat, lobbyIntegerMember(message, "room"));
}

// Only hands out a token: the connection is not online afterwards, and the client has to send
// "online" with that token.
void LobbySide::_login(quint64 peer, const Json& message)
{
    // Blanks around the login name are dropped, so a name of blanks alone counts as empty; the
    // password is taken exactly as typed.
    const QString name = lobbyTextMember(message, "login_id").value_or(QString()).trimmed();
    const QString password = lobbyTextMember(message, "password").value_or(QString());
    if (name.isEmpty() || password.isEmpty()) {
        _send(peer, LobbyAccounts::error("login_failed", QStringLiteral("ログイン名とパスワードを入れてください。")));
        return;
    }
    const MemberBook::Entry entry = _members.logIn(name);
    if (!MemberBook::passwordFits(entry.member, password)) {
        _send(peer, LobbyAccounts::error("login_failed", QStringLiteral("ログイン名またはパスワードが違います。")));
        return;
    }
    Json ok = Json::object();
    ok["type"] = "login_ok";
    ok["token"] = kvjson::fromQString(_members.issue(entry, MemberBook::TokenKind::ws));
    ok["nickname"] = kvjson::fromQString(entry.names().nickname);
    ok["member_type"] = "regular";
    ok["must_change_password"] = false;
    _send(peer, ok);
}

// True means the message was dealt with, a refusal included; false means the type is not an
// account request and nothing was sent.
bool LobbySide::_handleAccount(quint64 peer, const QString& type, const Json& message)
{
    using Answer = Json (LobbyAccounts::*)(const MemberBook::Member&);
    using AnswerTo = Json (LobbyAccounts::*)(const MemberBook::Member&, const Json&);
    // Requests that need only the member go in this table, those that also read the message in the
    // next. A type listed in either gets the token check below without further code.
    static const QHash<QString, Answer> plain = {
        {QStringLiteral("fee_credit_state"), &LobbyAccounts::feeCreditState},
        {QStringLiteral("fee_card_page"), &LobbyAccounts::feeCardPage},
        {QStringLiteral("fee_card_remove"), &LobbyAccounts::feeCardRemove},
        {QStringLiteral("withdraw_state"), &LobbyAccounts::withdrawState},
        {QStringLiteral("withdraw_cancel"), &LobbyAccounts::withdrawCancel},
    };
    static const QHash<QString, AnswerTo> withRequest = {
        {QStringLiteral("change_names"), &LobbyAccounts::changeNames},
        {QStringLiteral("change_password"), &LobbyAccounts::changePassword},
        {QStringLiteral("declare_rank"), &LobbyAccounts::declareRank},
        {QStringLiteral("withdraw_apply"), &LobbyAccounts::withdrawApply},
    };
    // Kept out of both tables because its answer needs the token's session besides the member.
    const bool memberInfo = type == QLatin1String("member_info");
    if (memberInfo || plain.contains(type) || withRequest.contains(type)) {
        // The member is found by the message's token, not by the connection, so these requests
        // work before "online". The session is dereferenced unchecked, which rests on the holder
        // having been found for the same token and kind.
        const std::optional<QString> token = lobbyTextMember(message, "token");
        const MemberBook::Member* member = _members.holder(token, MemberBook::TokenKind::ws);
        if (!member)
            _send(peer, lobbyNeedLoginError());
        else if (memberInfo)
            _send(peer, _accounts.memberInfo(*member, *_members.session(token, MemberBook::TokenKind::ws)));
        else if (plain.contains(type))
            _send(peer, (_accounts.*plain.value(type))(*member));
        else
            _send(peer, (_accounts.*withRequest.value(type))(*member, message));
        return true;
    }
    // From here on no token is asked for; "lesson_extend" goes by the connection's online session
    // instead.
    if (type == QLatin1String("forgot_state"))
        _send(peer, LobbyAccounts::forgotState());
    else if (type == QLatin1String("forgot_password"))
        _send(peer, LobbyAccounts::forgotPassword(message));
    else if (type == QLatin1String("lesson_extend"))
        _send(peer, _lessonExtend(peer, message));
    else if (type == QLatin1String("rank_ladder"))
        _send(peer, LobbyAccounts::rankLadder());
    else if (type == QLatin1String("rooms"))
        _send(peer, LobbyAccounts::rooms());
    else if (type == QLatin1String("kifu_search"))
        _send(peer, _records.search(message));
    else if (type == QLatin1String("kifu_view"))
        _send(peer, _records.view(message));
    else
        return false;
    return true;
}

bool LobbySide::_handleSession(quint64 peer, const QString& type, const Json& message)
{
    // This set decides what counts as known: a type added to the chain below but not here would be
    // answered with "unknown_op".
    static const QSet<QString> sessionTypes = {
        QStringLiteral("list"),        QStringLiteral("games"),      QStringLiteral("set_conds"),
        QStringLiteral("seek"),        QStringLiteral("cancel"),     QStringLiteral("challenge"),
        QStringLiteral("decline"),     QStringLiteral("confirm"),    QStringLiteral("extend"),
        QStringLiteral("adjust"),      QStringLiteral("away"),       QStringLiteral("activity"),
        QStringLiteral("chat"),        QStringLiteral("leave_game"), QStringLiteral("unobserve"),
        QStringLiteral("review_span"), QStringLiteral("observe"),
    };
    if (!sessionTypes.contains(type))
        return false;
    // Silence, not an error: the type is known, so true keeps the caller from answering
    // "unknown_op".
    if (!_peers.at(peer).member)
        return true;  // not online yet: nothing to act on

    // Offers are numbered from 1, so a missing or unreadable oid becomes 0 and names none of them.
    const qint64 oid = lobbyIntegerMember(message, "oid").value_or(0);
    if (type == QLatin1String("list"))
        _send(peer, _rooms.list(peer));
    else if (type == QLatin1String("games"))
        _send(peer, _rooms.games(peer, lobbyIntegerMember(message, "room")));
    else if (type == QLatin1String("set_conds"))
        _rooms.setConds(peer, lobbyObjectMember(message, "conds"));
    else if (type == QLatin1String("seek"))
        _rooms.seek(peer, lobbyObjectMember(message, "conds"));
    else if (type == QLatin1String("cancel"))
        _rooms.cancel(peer);
    else if (type == QLatin1String("challenge"))
        _rooms.challenge(peer, lobbyTextMember(message, "to").value_or(QString()), lobbyObjectMember(message, "conds"),
                         kvjson::member(message, "lesson"));
    else if (type == QLatin1String("decline"))
        _rooms.decline(peer, oid);
    else if (type == QLatin1String("confirm"))
        _rooms.confirm(peer, oid);
    else if (type == QLatin1String("extend"))
        _rooms.extend(peer, oid);
    else if (type == QLatin1String("adjust"))
        _rooms.adjust(peer, oid, lobbyObjectMember(message, "changes"));
    else if (type == QLatin1String("away"))
        _rooms.setAway(peer, kvjson::member(message, "away") && *kvjson::member(message, "away") == true);
    else if (type == QLatin1String("activity"))
        _rooms.setActivity(peer, lobbyTextMember(message, "state"));
    else if (type == QLatin1String("chat")) {
        // Stays empty when "to" is missing or no array, and the line then goes to the whole room.
        QStringList to;
        if (const Json* list = kvjson::member(message, "to"); list && list->is_array())
            for (const Json& uid : *list)
                to.append(kvjson::textForm(uid));
        _rooms.chat(peer, lobbyTextMember(message, "text").value_or(QString()), to);
    } else if (type == QLatin1String("leave_game")) {
        const Json* game = kvjson::member(message, "game");
        _rooms.leaveGame(peer, game ? kvjson::textForm(*game) : QString());
    }
    return true;  // "observe", "unobserve" and "review_span" need no answer
}

// A message for a connection that has gone is dropped silently, so callers need not check first.
void LobbySide::_send(quint64 peer, const Json& message)
{
    if (const auto it = _peers.find(peer); it != _peers.end())
        it->second.socket->sendTextMessage(QString::fromUtf8(kvjson::dumpBytes(message)));
}

// Asks the rooms, so a connection that has not come online is not found, even if it has logged in.
std::optional<quint64> LobbySide::_onlinePeer(const QString& uid) const
{
    return _rooms.peerOf(uid);
}

void LobbySide::setScriptedOpponent(bool on, LobbyRooms::ScriptedMatch matched)
{
    if (!on) {
        _rooms.setScriptedOpponent(std::nullopt);
        return;
    }
    // The opponent is an ordinary entry of the member book, so its seat has an id and a uid like
    // any other member's.
    const MemberBook::Member opponent = _members.enter(QStringLiteral("練習相手"));
    _rooms.setScriptedOpponent(lobbySeatOf(opponent), std::move(matched));
}

bool LobbySide::offerScriptedTo(const MemberBook::Member& member)
{
    const std::optional<quint64> peer = _onlinePeer(lobbyMemberUid(member));
    return peer && _rooms.offerScripted(*peer);
}

// Empty for a member who is not online, just as when the rooms cannot keep the seat; the caller
// cannot tell the two apart.
QString LobbySide::keepSeatFor(const MemberBook::Member& member, std::optional<qint64> room, qint64 seatInMs,
                               int startInSec, const QString& opponentUid, int opponentLateSec)
{
    const std::optional<quint64> peer = _onlinePeer(lobbyMemberUid(member));
    return peer ? _rooms.keepSeat(*peer, room, seatInMs, startInSec, opponentUid, opponentLateSec) : QString();
}

// Neither player has to be online: the seats come from the member book, under the members' first
// names.
void LobbySide::adoptGame(const QString& gameId, const MemberBook::Member& black, const MemberBook::Member& white)
{
    _rooms.adopt(gameId, lobbySeatOf(black), lobbySeatOf(white));
}

void LobbySide::adoptRecordedGame(const QString& gameId, qint64 room, const MemberBook::Member& black,
                                  const MemberBook::Member& white, const MemberBook::Member& recorder,
                                  const QString& eventTitle)
{
    _rooms.adoptRecorded(gameId, room, lobbySeatOf(black), lobbySeatOf(white), recorder.id, eventTitle);
}

Json LobbySide::_lessonExtend(quint64 peer, const Json& request) const
{
    // The game is the member's own, known by its online session.
    const std::optional<MemberBook::Member>& member = _peers.at(peer).member;
    const std::optional<QString> game = lobbyTextMember(request, "game");
    // Not being online, naming no game and having no extension hook set all get the same refusal.
    if (!member || !game || !_extendLesson)
        return LobbyAccounts::error("bad_request", QStringLiteral("延長する対局がありません。"));
    // The hook answers the refusal, so none means success. The amount it fills in is used only
    // then.
    qint64 amount = 0;
    if (const std::optional<QString> refusal = _extendLesson(*game, member->id, &amount))
        return LobbyAccounts::error("bad_request", *refusal);
    return LobbyAccounts::lessonExtend(amount);
}

// True says the member was online and the message was handed to its socket, not that the client
// received it.
bool LobbySide::sendTo(const QString& uid, const Json& message)
{
    const std::optional<quint64> peer = _onlinePeer(uid);
    if (!peer)
        return false;
    _send(*peer, message);
    return true;
}

// None means not online; an online member who has sent no conditions gives an empty object.
std::optional<Json> LobbySide::condsOf(const QString& uid) const
{
    const std::optional<quint64> peer = _onlinePeer(uid);
    return peer ? std::optional<Json>(_rooms.condsOf(*peer)) : std::nullopt;
}

bool LobbySide::moveRoom(const QString& uid, qint64 room)
{
    const std::optional<quint64> peer = _onlinePeer(uid);
    if (!peer)
        return false;
    // The notice, such as {"type": "notice", "moved_room": {"to": 3}}, goes out before the move,
    // so the client knows its new room before anything the move itself sends.
    Json moved = Json::object();
    moved["type"] = "notice";
    moved["moved_room"] = Json{{"to", room}};
    _send(*peer, moved);
    _rooms.move(*peer, room);
    return true;
}

bool LobbySide::forceLogout(const QString& uid, const QString& reason)
{
    const std::optional<quint64> peer = _onlinePeer(uid);
    if (!peer)
        return false;
    Json logout = Json::object();
    logout["type"] = "forced_logout";
    logout["reason"] = kvjson::fromQString(reason);
    _send(*peer, logout);
    // Closing, unlike aborting, lets the message just queued go out first. The peer and its place
    // in the rooms are cleared by _gone once the socket reports the disconnection.
    _peers.at(*peer).socket->close();
    return true;
}

void LobbySide::dropAll()
{
    // Aborting can run _gone at once, which erases from the map, so the pointers are gathered
    // first. They stay valid through the second loop because _gone only schedules the deletion.
    std::vector<QWebSocket*> sockets;
    for (const auto& [id, peer] : _peers)
        sockets.push_back(peer.socket);
    for (QWebSocket* socket : sockets)
        socket->abort();
}
