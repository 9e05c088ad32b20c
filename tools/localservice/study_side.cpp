/*
 * Connects sockets and scripted members to the study rooms and plays the scripted faults on the
 * way in and out. A frame goes from _onFrame to _onJoin or, once its line has a handle, to the
 * room's act(); what the room says comes back through _deliver, which applies the faults, and
 * _hand, which finds the receiver. Lines and scripted members draw their handles from one counter,
 * so a handle names one receiver across both tables. A receiver must be registered under its
 * handle before the room's join() runs, because the room sends "joined" within that call.
 */
#include "localservice/study_side.h"

#include "localservice/game_side.h"
#include "localservice/side_sockets.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QWebSocket>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

Json studyDenial(const char* reason, const QString& message)
{
    return Json{{"type", "join_denied"}, {"reason", reason}, {"message", kvjson::fromQString(message)}};
}

}  // namespace

StudySide::StudySide(MemberBook& members, GameSide& games, QObject* parent)
    : QObject(parent), _members(members), _games(games),
      _server(u"korvane-localservice-study"_s, QWebSocketServer::NonSecureMode)
{
    QObject::connect(&_server, &QWebSocketServer::newConnection, this, &StudySide::_accept);
    QObject::connect(&_games, &GameSide::updated, this, &StudySide::_onGameUpdated);
}

StudySide::~StudySide()
{
    // The lines go before the rooms they deliver from.
    const QList<QWebSocket*> sockets = _lines.keys();
    // _onGone returns early for a socket that is not in _lines, so once this is empty a late
    // disconnect reaches no room.
    _lines.clear();
    side_sockets::endAll(this, sockets);
}

quint16 StudySide::listen(const QHostAddress& address, quint16 port)
{
    return side_sockets::listen(_server, address, port, u"/kentou"_s, _url);
}

void StudySide::adopt(QWebSocket* socket)
{
    side_sockets::take(this, socket, kMaxMessageBytes);
    // The handle stays 0 until a join succeeds; other requests before that are answered with an
    // error.
    _lines.insert(socket, Line());
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString& text) { _onFrame(socket, text); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { _onGone(socket); });
}

StudyTable& StudySide::openRoom(const QString& gameId, const Json& game)
{
    std::unique_ptr<StudyTable>& room = _tables[gameId];
    // `game` matters only when the room is made here; an open room keeps its own game, marks and
    // members.
    if (!room)
        room = std::make_unique<StudyTable>(gameId, game, this, [this, gameId](int member, const Json& message) {
            _deliver(gameId, member, message);
        });
    room->setAiBook(_aiBook);
    return *room;
}

void StudySide::setAiBook(AiBook* book)
{
    _aiBook = book;
    for (auto& [gameId, room] : _tables)
        room->setAiBook(book);
    // Queued, so a room's answer to an order goes out before the list it changed.
    connect(book, &AiBook::jobsChanged, this, [this](const QString& gid, const QString& kind) {
        // The list is read when the queued call runs, so it shows the jobs as they are then. Kinds
        // other than "net" are not announced to the room.
        if (StudyTable* room = kind == u"net" ? table(gid) : nullptr; room && _aiBook)
            room->broadcast(Json{{"type", "ai_pro"}, {"jobs", _aiBook->jointJobs(gid)}});
    }, Qt::QueuedConnection);
}

StudyTable* StudySide::table(const QString& gameId)
{
    const auto it = _tables.find(gameId);
    return it == _tables.end() ? nullptr : it->second.get();
}

void StudySide::setGrants(const QString& gameId, const QString& name, const StudyGrants& grants)
{
    _grants[gameId].insert(name, grants);
}

void StudySide::regrant(const QString& gameId, const QString& name, const StudyGrants& grants)
{
    setGrants(gameId, name, grants);
    StudyTable* room = table(gameId);
    if (!room)
        return;
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it) {
        if (it->member == 0 || it->game != gameId || it->name != name)
            continue;
        // Leaving first frees the edit right if this line holds it; joining under the same handle
        // then brings a fresh snapshot. Members without a line are not touched here and get the
        // new grants at their next enter().
        room->leave(it->member);
        room->join(it->member, name, grants);
    }
}

void StudySide::sendRaw(const QString& gameId, const QString& text)
{
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it)
        if (it->member != 0 && it->game == gameId)
            it.key()->sendTextMessage(text);
}

void StudySide::dropLines(const QString& gameId)
{
    // Collected before any is aborted: an abort can emit disconnected, and _onGone then erases
    // from _lines, which would upset a loop still walking it.
    QList<QWebSocket*> dropped;
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it)
        if (it->member != 0 && it->game == gameId)
            dropped.append(it.key());
    side_sockets::abortAll(dropped);
}

int StudySide::enter(const QString& gameId, const QString& name, std::function<void(const Json&)> receive)
{
    StudyTable* room = _roomFor(gameId);
    if (!room)
        return 0;
    const int member = ++_handles;
    _scripted.insert(member, {gameId, std::move(receive)});
    room->join(member, name, _grants.value(gameId).value(name));
    return member;
}

void StudySide::actFor(int member, const Json& message)
{
    if (StudyTable* room = _scripted.contains(member) ? table(_scripted.value(member).game) : nullptr)
        room->act(member, message);
}

void StudySide::leave(int member)
{
    const auto it = _scripted.constFind(member);
    if (it == _scripted.constEnd())
        return;
    // Copied because the erase destroys the entry, and the room is looked up afterwards.
    const QString gameId = it->game;
    _scripted.erase(it);
    if (StudyTable* room = table(gameId))
        room->leave(member);
}

int StudySide::lines(const QString& gameId) const
{
    int count = 0;
    for (const Line& line : _lines)
        count += line.member != 0 && line.game == gameId ? 1 : 0;
    return count;
}

void StudySide::_accept()
{
    while (QWebSocket* socket = _server.nextPendingConnection())
        adopt(socket);
}

void StudySide::_onFrame(QWebSocket* socket, const QString& text)
{
    const auto it = _lines.constFind(socket);
    if (it == _lines.constEnd())
        return;
    const Json message = kvjson::parse(text);
    if (message.is_discarded() || !message.is_object())
        return;
    if (kvjson::stringOr(message, "type") == u"join"_s) {
        const Json* game = kvjson::member(message, "gid");
        // Noted before the verdict, so refused and unanswered joins are recorded too. Frames that
        // are no JSON object, or that come before a join, are not.
        _note(game ? kvjson::textForm(*game) : QString(), text);
        _onJoin(socket, message);
        return;
    }
    const Line line = *it;
    StudyTable* room = line.member != 0 ? table(line.game) : nullptr;
    if (!room) {
        _send(socket, Json{{"type", "error"}, {"error", "先に入室してください。"}});
        return;
    }
    _note(line.game, text);
    room->act(line.member, message);
}

void StudySide::_onJoin(QWebSocket* socket, const Json& message)
{
    const Json* gameValue = kvjson::member(message, "gid");
    const QString gameId = gameValue ? kvjson::textForm(*gameValue) : QString();
    ++_joins[gameId];
    StudyFaults& faults = _faults[gameId];
    // The order of the checks decides which fault wins: silence, then the fixed denial, then a
    // missing token, then the login, then the room. A join swallowed here still counts in _joins.
    if (faults.silentJoins > 0) {
        --faults.silentJoins;
        return;
    }
    if (faults.denial) {
        _send(socket, *faults.denial);
        return;
    }
    const std::optional<QString> token = kvjson::textOrNone(message, "token");
    if (!token) {
        _send(socket, studyDenial("no_identity", {}));
        return;
    }
    const MemberBook::Member* member =
        _expired.contains(*token) ? nullptr : _members.holder(token, MemberBook::TokenKind::ws);
    if (!member || faults.needLoginJoins > 0) {
        // A join refused for a bad token uses up one of the scripted refusals as well. With
        // needLoginJoins at 2, two joins are refused and the third passes if its token is good;
        // the max keeps the count from going below 0.
        faults.needLoginJoins = std::max(0, faults.needLoginJoins - 1);
        Json refusal = studyDenial("need_login", {});
        refusal["code"] = "need_login";
        _send(socket, refusal);
        return;
    }
    StudyTable* room = _roomFor(gameId);
    if (!room) {
        _send(socket, studyDenial("no_game", u"この対局は見つかりません。"_s));
        return;
    }
    // A line that joins again leaves its place first.
    Line& line = _lines[socket];
    // The refusals above have returned by now, so a failed second join leaves the line in its old
    // place. A successful one gets a new handle, even in the same room, and gives up an edit right
    // it held.
    if (line.member != 0) {
        if (StudyTable* before = table(line.game))
            before->leave(line.member);
        _socketOf.remove(line.member);
    }
    line.game = gameId;
    line.member = ++_handles;
    line.name = member->name;
    _socketOf.insert(line.member, socket);
    room->join(line.member, member->name, _grants.value(gameId).value(member->name));
}

void StudySide::_onGone(QWebSocket* socket)
{
    const auto it = _lines.find(socket);
    if (it == _lines.end())
        return;
    // Copied before the erase, since the room is told last. By then neither table knows the line,
    // and the "members" message goes to those who remain.
    const Line line = *it;
    _lines.erase(it);
    // Deleted later because this runs inside the socket's own signal.
    socket->deleteLater();
    if (line.member == 0)
        return;
    _socketOf.remove(line.member);
    if (StudyTable* room = table(line.game))
        room->leave(line.member);
}

void StudySide::_onGameUpdated(const QString& gameId)
{
    StudyTable* room = table(gameId);
    const GameTable* game = _games.table(gameId);
    if (room && game)
        room->setMoves(game->honpu()["moves"]);
}

void StudySide::_note(const QString& gameId, const QString& text)
{
    side_sockets::keep(_received[gameId], text);
}

void StudySide::_send(QWebSocket* socket, const Json& message)
{
    socket->sendTextMessage(kvjson::toQString(kvjson::dump(message)));
}

void StudySide::_deliver(const QString& gameId, int member, const Json& message)
{
    // Only the reply is altered here: the room has already handled the request, so a job it
    // started goes on even when its reply is lost or turned into a refusal. The "ai_pro" list
    // passes without delay.
    if (kvjson::stringOr(message, "type") == u"ai_pro_reply"_s) {
        StudyFaults& faults = _faults[gameId];
        if (faults.silentAiPro > 0) {
            --faults.silentAiPro;
            return;
        }
        if (faults.aiProRefusal) {
            Json refused{{"type", "ai_pro_reply"}, {"req", message.value("req", Json())}, {"ok", false}};
            refused["status"] = faults.aiProRefusal->value("status", Json());
            refused["error"] = faults.aiProRefusal->value("error", Json());
            // Used up by one reply, while aiProLateMs holds until it is changed. With silentAiPro
            // 1, a refusal and 200 ms set, the first reply is lost, the second refused at once and
            // the third comes 200 ms late.
            faults.aiProRefusal.reset();
            _hand(member, refused);
            return;
        }
        if (faults.aiProLateMs > 0) {
            // The receiver is looked up when the timer fires, so a reply for a member that has
            // left by then is dropped.
            Clock::current()
                .singleShot(faults.aiProLateMs, this, [this, member, message] { _hand(member, message); })
                .detach();
            return;
        }
    }
    _hand(member, message);
}

void StudySide::_hand(int member, const Json& message)
{
    if (const auto scripted = _scripted.constFind(member); scripted != _scripted.constEnd())
        scripted->receive(message);
    else if (QWebSocket* socket = _socketOf.value(member))
        _send(socket, message);
}

StudyTable* StudySide::_roomFor(const QString& gameId)
{
    if (StudyTable* room = table(gameId))
        return room;
    const GameTable* game = _games.table(gameId);
    return game ? &openRoom(gameId, game->honpu()) : nullptr;
}
