/*
 * Runs the WebSocket end of the local service's games. A socket not handed off by its path gets an
 * entry in _lines; a join frame binds it to a game as player, recorder or observer, and later
 * frames act on that game's GameTable. An accepted act ends in _update, which broadcasts the whole
 * state, arms the present window's timer, counts a finished game once and emits signals. Presence
 * goes through _sendPresence instead, which also arms the loss of a player whose line is gone.
 * Scripted GameFaults bend joins, record entries, move batches and answer times.
 */
#include "localservice/game_side.h"

#include "localservice/side_sockets.h"
#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <QWebSocket>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kSideRecChanged = QStringLiteral("記録係が替わったため、この盤からは入力できません。");

Json sideError(const char* code, const QString& text)
{
    return Json{{"type", "error"}, {"code", code}, {"error", kvjson::fromQString(text)}};
}

// True only for a JSON true: a missing key, 1 or "true" all read as false.
bool sideFlag(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

GameSide::GameSide(MemberBook& members, QObject* parent)
    : QObject(parent), _members(members), _server(u"korvane-localservice"_s, QWebSocketServer::NonSecureMode)
{
    QObject::connect(&_server, &QWebSocketServer::newConnection, this, &GameSide::_accept);
}

GameSide::~GameSide()
{
    // The lines go before the tables they point into.
    const QList<QWebSocket*> sockets = _lines.keys();
    // Emptied before the sockets are ended, so that _onGone finds no line and returns at once if a
    // disconnection is reported meanwhile.
    _lines.clear();
    side_sockets::endAll(this, sockets);
}

quint16 GameSide::listen(const QHostAddress& address, quint16 port)
{
    return side_sockets::listen(_server, address, port, u"/game"_s, _url);
}

// Returns an empty string when the given id is already in use. Without an id it counts up until
// one is free: with _idBase 0 the first is 1001, or 1002 if a caller has already taken 1001 by
// name.
QString GameSide::createGame(const GameSetup& setup, const QString& id)
{
    if (!id.isEmpty() && _tables.count(id))
        return {};
    QString made = id;
    while (made.isEmpty() || _tables.count(made))
        made = QString::number(_idBase + 1000 + ++_gamesMade);
    _tables[made] = std::make_unique<GameTable>(made, setup);
    _armWindow(made);  // a fixed start runs from the making
    return made;
}

// Forgets the table, its timers and its counted mark, then tells the joined lines. Their sockets
// stay open, and what they send for this id is dropped in _onAction while no table has it.
void GameSide::removeGame(const QString& gameId)
{
    const auto it = _tables.find(gameId);
    if (it == _tables.end())
        return;
    _tables.erase(it);
    _windows.erase(gameId);
    _lineLosses.erase(gameId);
    // Without this, a later game made under the same id would end without its result being
    // counted.
    _counted.remove(gameId);
    const Json gone{{"type", "no_game"}, {"error", "この対局は見つかりません。"}};
    for (auto line = _lines.cbegin(); line != _lines.cend(); ++line)
        if (line->joined && line->game == gameId)
            _answer(line.key(), gameId, gone);
}

// The table stays owned by _tables, so the pointer holds only until removeGame; timer callbacks
// keep the id and look the table up again.
GameTable* GameSide::table(const QString& gameId)
{
    const auto it = _tables.find(gameId);
    return it == _tables.end() ? nullptr : it->second.get();
}

void GameSide::dropLines(const QString& gameId)
{
    // Collected first, because _onGone erases from _lines and a disconnection reported during the
    // abort would upset a loop still running over it.
    QList<QWebSocket*> dropped;
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it)
        if (it->joined && it->game == gameId)
            dropped.append(it.key());
    side_sockets::abortAll(dropped);
}

// True only when the table accepts the loss. The timers of _armLineLoss come here too, so a loss
// called for by hand and one by timeout take the same way through _update.
bool GameSide::loseByLine(const QString& gameId, int colour)
{
    GameTable* game = table(gameId);
    if (!game)
        return false;
    const GameTable::Act act = game->loseByLine(colour);
    if (act.refusal)
        return false;
    _update(gameId, 0, act);
    return true;
}

std::optional<QString> GameSide::extendLesson(const QString& gameId, qint64 memberId, int seconds)
{
    GameTable* game = table(gameId);
    if (!game)
        return u"この対局は見つかりません。"_s;
    const GameTable::Act act = game->extendLesson(game->seatOf(memberId), seconds);
    if (act.refusal)
        return act.refusal;
    _update(gameId, 0, act);
    return std::nullopt;
}

bool GameSide::fixStart(const QString& gameId, int inSec)
{
    GameTable* game = table(gameId);
    if (!game || !game->fixStart(inSec))
        return false;
    // The act is built here since fixStart gives only a yes or no. Its null detail keeps "detail"
    // out of the update, and _update arms the window that the fixed start opens.
    _update(gameId, 0, GameTable::Act{std::nullopt, u"start_fixed"_s, Json()});
    return true;
}

// The former recorder's lines stay joined and are only told of the change. Their entries are
// refused from now on because _onRecord compares the member with the table's recorder each time.
void GameSide::appointRecorder(const QString& gameId, qint64 memberId)
{
    GameTable* game = table(gameId);
    if (!game)
        return;
    game->setRecorder(memberId);
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it)
        if (it->joined && it->game == gameId && it->recorder && it->memberId != memberId)
            _answer(it.key(), gameId, sideError("rec_changed", kSideRecChanged));
}

// Bypasses _answer, so the text goes out at once and unchanged even when the game's answers are
// set to be late.
void GameSide::sendRaw(const QString& gameId, const QString& text)
{
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it)
        if (it->joined && it->game == gameId)
            it.key()->sendTextMessage(text);
}

// Sets presence without any socket. It lasts until the next join or disconnection of that colour,
// which sets it anew.
void GameSide::setSeatPresent(const QString& gameId, int colour, bool present)
{
    GameTable* game = table(gameId);
    if (!game || (colour != 1 && colour != 2))
        return;
    game->setPresent(colour, present);
    _sendPresence(gameId);
}

// Plays a message for a seat with no line needed, through the same act and _update as a player's
// own frame. An empty return means it was accepted.
std::optional<QString> GameSide::actFor(const QString& gameId, int colour, const Json& message)
{
    GameTable* game = table(gameId);
    if (!game || (colour != 1 && colour != 2))
        return u"この対局は見つかりません。"_s;
    const GameTable::Act act = game->act(colour, message);
    if (act.refusal)
        return act.refusal;
    _update(gameId, colour, act);
    return std::nullopt;
}

int GameSide::lines(const QString& gameId) const
{
    int count = 0;
    for (const Line& line : _lines)
        count += line.joined && line.game == gameId ? 1 : 0;
    return count;
}

void GameSide::_accept()
{
    while (QWebSocket* socket = _server.nextPendingConnection()) {
        // A path with a hand-off belongs to its handler alone: the socket gets no line and none of
        // the connections below.
        if (const auto take = _handOffs.constFind(socket->requestUrl().path()); take != _handOffs.constEnd()) {
            (*take)(socket);
            continue;
        }
        side_sockets::take(this, socket, kMaxMessageBytes);
        // Not joined yet, so _onFrame takes nothing but a join from it.
        _lines.insert(socket, Line());
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this, socket](const QString& text) { _onFrame(socket, text); });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { _onGone(socket); });
    }
}

// Frames that are not JSON objects are dropped without an answer. A join is noted under the game
// it asks for, even if it is then refused; other frames are noted only once the line has joined.
void GameSide::_onFrame(QWebSocket* socket, const QString& text)
{
    const auto it = _lines.constFind(socket);
    if (it == _lines.constEnd())
        return;
    const Json message = kvjson::parse(text);
    if (message.is_discarded() || !message.is_object())
        return;
    const QString type = kvjson::stringOr(message, "type");
    if (type == u"join"_s) {
        const Json* game = kvjson::member(message, "game");
        _note(game ? kvjson::textForm(*game) : QString(), text);
        _onJoin(socket, message);
        return;
    }
    // A copy, because handling the frame can emit signals, and a slot that changes _lines would
    // invalidate the iterator.
    const Line line = *it;
    if (!line.joined) {
        socket->sendTextMessage(kvjson::toQString(kvjson::dump(sideError("not_joined", u"先に入室してください。"_s))));
        return;
    }
    _note(line.game, text);
    _onAction(socket, line, type, message);
}

// The checks run in a fixed order: the game, the login, the scripted faults, then the recorder's
// post or the seat. The line is stored only after all of them pass, so a refused join leaves the
// socket's entry as it was.
void GameSide::_onJoin(QWebSocket* socket, const Json& message)
{
    const Json* gameValue = kvjson::member(message, "game");
    const QString gameId = gameValue ? kvjson::textForm(*gameValue) : QString();
    // Counts attempts, including those refused or left unanswered below.
    ++_joins[gameId];
    GameTable* game = table(gameId);
    if (!game) {
        _answer(socket, gameId, Json{{"type", "no_game"}, {"error", "この対局は見つかりません。"}});
        return;
    }
    const std::optional<QString> token = kvjson::textOrNone(message, "token");
    const MemberBook::Member* member =
        token && _expired.contains(*token) ? nullptr : _members.holder(token, MemberBook::TokenKind::ws);
    GameFaults& faults = _faults[gameId];
    if (!member || faults.needLoginJoins > 0) {
        // With 2 set, two joins are refused and the third goes on if its token holds. A join
        // refused for its own token uses one up as well, and max keeps the count from falling
        // below 0.
        faults.needLoginJoins = std::max(0, faults.needLoginJoins - 1);
        _answer(socket, gameId, sideError("need_login", u"認証が必要です"_s));
        return;
    }
    // Not used up by a join: while it is set, each join that passes the login gets this answer. An
    // empty text leaves "error" out.
    if (faults.noGame) {
        Json gone{{"type", "no_game"}};
        if (!faults.noGame->isEmpty())
            gone["error"] = kvjson::fromQString(*faults.noGame);
        if (faults.seatDrop)
            gone["seat_drop"] = true;
        _answer(socket, gameId, gone);
        return;
    }
    if (faults.joinError) {
        _answer(socket, gameId, sideError("game_over", *faults.joinError));
        return;
    }
    // The client hears nothing and its socket stays open and unjoined, so it can send another
    // join.
    if (faults.silentJoins > 0) {
        --faults.silentJoins;
        return;
    }

    const Json* colourValue = kvjson::member(message, "color");
    const int asked = int(colourValue ? num_read::asIntOr(*colourValue, 0) : 0);
    Line line;
    line.game = gameId;
    line.name = _members.publicName(token, MemberBook::TokenKind::ws);
    line.memberId = member->id;
    line.recorder = sideFlag(message, "recorder");
    if (line.recorder && game->recorder() != member->id) {
        _answer(socket, gameId, sideError("not_recorder", u"この対局の記録係ではありません。"_s));
        return;
    }
    // A recorder holds no seat even if it asks for a colour. Without a seat line.colour stays 0,
    // the mark of an onlooker in the checks of _onAction.
    if (!line.recorder && (asked == 1 || asked == 2)) {
        if (game->seatOf(member->id) != asked) {
            _answer(socket, gameId, sideError("not_seated", u"この対局の対局者ではありません。"_s));
            return;
        }
        line.colour = asked;
    }
    line.joined = true;
    // Stored before the observers are refreshed, since that list is built from _lines, and both
    // come before game->state(), so the joiner finds itself in the state it receives.
    _lines[socket] = line;
    game->setPresent(line.colour, true);
    _refreshObservers(gameId);

    const GameSetup& setup = game->setup();
    Json joined{{"type", "joined"},
                {"game", kvjson::fromQString(gameId)},
                {"color", line.recorder ? 0 : asked},
                {"server_epoch", _epoch},
                {"hold_relay", setup.holdRelay},
                {"moves_sync", setup.movesSync},
                {"chat_ok", {{"playing", true}, {"finished", true}}}};
    if (setup.movesSync)
        joined["honpu"] = game->honpu();
    joined["state"] = game->state();
    _answer(socket, gameId, joined);
    // The joiner already has this state, so only the others are told. The call also lets
    // _armLineLoss cancel the countdown of a player who has come back.
    if (line.colour != 0)
        _sendPresence(gameId, socket);
}

// Chat, hold, moves_sync and rec are dealt with first because they do not need a seat's act on the
// table. Whatever is left must be a type the table knows and come from a seated line; an onlooker
// sending an unknown type therefore gets unknown_op, not not_player.
void GameSide::_onAction(QWebSocket* socket, const Line& line, const QString& type, const Json& message)
{
    GameTable* game = table(line.game);
    if (!game)
        return;
    const GameSetup& setup = game->setup();
    if (type == u"chat"_s) {
        QStringList to;
        if (const Json* names = kvjson::member(message, "to"); names && names->is_array())
            for (const Json& name : *names)
                to.append(kvjson::textForm(name));
        const Json chat{{"type", "chat"},
                        {"name", kvjson::fromQString(line.name)},
                        {"text", kvjson::fromQString(kvjson::stringOr(message, "text"))},
                        {"scope", to.isEmpty() ? "all" : "designate"},
                        {"by", line.colour}};
        // With "to" naming A, the chat reaches the lines called A and the sender, who sees its own
        // words come back. An empty or missing list reaches the whole game.
        for (auto it = _lines.cbegin(); it != _lines.cend(); ++it)
            if (it->joined && it->game == line.game
                && (to.isEmpty() || it.key() == socket || to.contains(it->name)))
                _answer(it.key(), line.game, chat);
        return;
    }
    if (type == u"hold"_s) {
        if (line.colour == 0 || !setup.holdRelay)
            return;
        // Keeps the key in the relayed message, as null, when the sender left it out.
        const auto sentOrNull = [&message](const char* key) {
            const Json* v = kvjson::member(message, key);
            return v ? *v : Json();
        };
        // Relayed to the others only; the table is not touched, so no state goes with it.
        _broadcast(line.game,
                   Json{{"type", "hold"},
                        {"by", line.colour},
                        {"on", sideFlag(message, "on")},
                        {"think_ms", sentOrNull("think_ms")},
                        {"cap_ms", sentOrNull("cap_ms")},
                        {"confirm", sideFlag(message, "confirm")}},
                   socket);
        return;
    }
    if (type == u"moves_sync"_s) {
        if (setup.movesSync)
            _answer(socket, line.game, Json{{"type", "moves_all"}, {"honpu", game->honpu()}});
        return;
    }
    if (type == u"rec"_s) {
        _onRecord(socket, line, message);
        return;
    }
    if (!GameTable::knows(type)) {
        _answer(socket, line.game, sideError("unknown_op", u"unknown type"_s));
        return;
    }
    if (line.colour == 0) {
        _answer(socket, line.game, sideError("not_player", u"観戦中は打てません。"_s));
        return;
    }
    // A refusal goes to the sender alone, while an accepted act reaches every joined line of the
    // game, the sender's included.
    const GameTable::Act act = game->act(line.colour, message);
    if (act.refusal)
        _answer(socket, line.game, sideError("refused", *act.refusal));
    else
        _update(line.game, line.colour, act);
}

// Relies on _onAction having found the table. The line's flag tells that it joined as recorder;
// the table is asked again because appointRecorder may have named someone else since.
void GameSide::_onRecord(QWebSocket* socket, const Line& line, const Json& message)
{
    GameTable* game = table(line.game);
    if (!line.recorder) {
        _answer(socket, line.game, sideError("not_recorder", u"記録係ではありません。"_s));
        return;
    }
    if (game->recorder() != line.memberId) {
        _answer(socket, line.game, sideError("rec_changed", kSideRecChanged));
        return;
    }
    if (!GameTable::recordKnows(kvjson::stringOr(message, "op"))) {
        _answer(socket, line.game, sideError("unknown_op", u"unknown_op"_s));
        return;
    }
    // exchange takes the scripted refusal and clears it in one step, so it hits one entry only,
    // and only one that passed the checks above.
    if (std::optional<QString> refusal = std::exchange(_faults[line.game].recRefusal, std::nullopt)) {
        _answer(socket, line.game, sideError("refused", *refusal));
        return;
    }
    // Every entry taken is answered by the update of the whole state, and nothing else.
    const GameTable::Act act = game->record(message);
    if (act.refusal)
        _answer(socket, line.game, sideError("refused", *act.refusal));
    else
        _update(line.game, 0, act);
}

void GameSide::_onGone(QWebSocket* socket)
{
    const auto it = _lines.find(socket);
    if (it == _lines.end())
        return;
    const Line line = *it;
    // Erased before presence and observers are worked out, so the broadcast skips the closed
    // socket and its name leaves the list. The copy above keeps what is still needed.
    _lines.erase(it);
    // Deleted later because this runs inside the socket's own disconnected signal.
    socket->deleteLater();
    if (!line.joined)
        return;
    if (GameTable* game = table(line.game)) {
        if (line.colour != 0) {
            game->setPresent(line.colour, false);
            _sendPresence(line.game);
        }
        _refreshObservers(line.game);
    }
}

void GameSide::_note(const QString& gameId, const QString& text)
{
    side_sockets::keep(_received[gameId], text);
}

// The text is made before any delay, so a late answer carries the state as it was when it was due,
// not as it is on arrival.
void GameSide::_answer(QWebSocket* socket, const QString& gameId, const Json& message)
{
    const QString text = kvjson::toQString(kvjson::dump(message));
    const qint64 lateMs = _faults.value(gameId).lateMs;
    if (lateMs <= 0) {
        socket->sendTextMessage(text);
        return;
    }
    Clock::current().singleShot(lateMs, socket, [socket, text] { socket->sendTextMessage(text); }).detach();
}

void GameSide::_broadcast(const QString& gameId, const Json& message, const QWebSocket* except)
{
    for (auto it = _lines.cbegin(); it != _lines.cend(); ++it)
        if (it->joined && it->game == gameId && it.key() != except)
            _answer(it.key(), gameId, message);
}

// The common end of every accepted act; the game must exist, as the table is used unchecked. An
// act that names its own side overrides the caller's `by`, where 0 stands for no player.
void GameSide::_update(const QString& gameId, int by, const GameTable::Act& act)
{
    GameTable* game = table(gameId);
    Json update{{"type", "update"}, {"event", kvjson::fromQString(act.event)}, {"by", act.by != 0 ? act.by : by}};
    if (!act.detail.is_null())
        update["detail"] = act.detail;
    if (game->setup().movesSync && act.movesChanged) {
        GameFaults& faults = _faults[gameId];
        const int count = game->moveCount();
        // Skips are used up before repeats. With 57 moves the usual batch is movesSince(57), a
        // repeated one movesSince(56), which starts one move earlier, and a skipped one is an
        // empty array.
        if (faults.skipBatches > 0) {
            --faults.skipBatches;
            update["moves_since"] = Json::array();
        } else if (faults.repeatBatches > 0) {
            --faults.repeatBatches;
            update["moves_since"] = game->movesSince(count - 1);
        } else {
            update["moves_since"] = game->movesSince(count);
        }
    }
    update["state"] = game->state();
    _broadcast(gameId, update);
    _armWindow(gameId);
    // Updates can still follow the end of a game, so the id is remembered and the result counted
    // once. It is inserted before ended is emitted, so an update made from a slot does not count
    // it again.
    if (game->status() == u"finished"_s && !_counted.contains(gameId)) {
        _counted.insert(gameId);
        _countResult(*game);
        // A slot may remove the game here, so `game` must not be used after this point.
        emit ended(gameId);
    }
    emit updated(gameId);
}

// Scores from black's side and gives white the negative: a win for white is -1 for black and 1 for
// white, and a draw is 0 for both.
void GameSide::_countResult(const GameTable& game)
{
    const QString winner = game.result() ? kvjson::stringOr(*game.result(), "winner") : QString();
    const int black = winner == u"black"_s ? 1 : winner == u"white"_s ? -1 : 0;
    if (black == 0 && winner != u"draw"_s)
        return;  // no result, a ruling or both lost: nobody's record changes
    _members.addResult(game.setup().blackId, black);
    _members.addResult(game.setup().whiteId, -black);
}

// Does not pass through _update, so it neither arms a window nor counts a result.
void GameSide::_sendPresence(const QString& gameId, const QWebSocket* except)
{
    const GameTable* game = table(gameId);
    if (!game)
        return;
    _armLineLoss(gameId);
    _broadcast(gameId, Json{{"type", "update"}, {"event", "presence"}, {"state", game->state()}}, except);
    emit presenceChanged(gameId);
}

// Keeps one timer per colour, black at index 0 and white at 1. A colour with no loss pending has
// its timer cancelled.
void GameSide::_armLineLoss(const QString& gameId)
{
    const GameTable* game = table(gameId);
    if (!game)
        return;
    std::array<Timer, 2>& timers = _lineLosses[gameId];
    for (const int colour : {1, 2}) {
        Timer& timer = timers[std::size_t(colour - 1)];
        const std::optional<qint64> due = game->lineLossAtMs(colour);
        if (!due) {
            timer.cancel();
            continue;
        }
        if (timer.isActive())
            continue;  // the same loss, armed when the line was lost
        // A loss due at 95,000 ms when the clock shows 65,000 waits 30,000 ms; one already past is
        // clipped to 0 and fires as soon as it can.
        const qint64 left = std::max<qint64>(0, *due - Clock::current().monotonicMs());
        timer = Clock::current().singleShot(left, this, [this, gameId, colour] {
            const GameTable* running = table(gameId);
            // Asked again on firing, since the player may be back or the deadline may have moved
            // while the timer ran.
            const std::optional<qint64> at = running ? running->lineLossAtMs(colour) : std::nullopt;
            if (at && *at <= Clock::current().monotonicMs())
                loseByLine(gameId, colour);
        });
    }
}

void GameSide::_armWindow(const QString& gameId)
{
    GameTable* game = table(gameId);
    const std::optional<std::pair<int, int>> window = game ? game->window() : std::nullopt;
    if (!window) {
        _windows.erase(gameId);
        return;
    }
    auto& [armed, timer] = _windows[gameId];
    // Updates within a window must not lengthen it: if window 7 of 120 s has run 50 s, 70 s
    // remain. Only a new number, or a timer no longer running, starts a fresh one.
    if (armed == window->first && timer.isActive())
        return;
    armed = window->first;
    const int number = window->first;
    timer = Clock::current().singleShot(qint64(window->second) * 1000, this, [this, gameId, number] {
        GameTable* running = table(gameId);
        if (!running)
            return;
        // The number goes along so that the table can tell which window ran out; a refusal is
        // dropped silently. An accepted time-out goes through _update, which arms the next window.
        const GameTable::Act act = running->timeOut(number);
        if (!act.refusal)
            _update(gameId, 0, act);
    });
}

// Builds the whole list anew from _lines, leaving out players and recorders. Nothing is sent, so
// lines already there see the change with the next state they get.
void GameSide::_refreshObservers(const QString& gameId)
{
    GameTable* game = table(gameId);
    if (!game)
        return;
    QStringList names;
    for (const Line& line : _lines)
        if (line.joined && line.game == gameId && line.colour == 0 && !line.recorder)
            names.append(line.name);
    game->setObservers(names);
}
