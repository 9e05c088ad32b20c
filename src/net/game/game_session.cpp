/*
 * Keeps one live game in step with its server link. The client's signals arrive queued; the
 * handlers fold them into the last state, the move list and the setup board, and pass turn timing
 * to the clock. A move event normally adds one move, but a gap in the numbering makes the session
 * ask for the whole list, which then replaces what it had. State handling compares the new state
 * with the previous turn, status and move number, so those are updated only after the comparisons.
 * Once the session is closed, the handlers ignore whatever still arrives.
 */
#include "net/game/game_session.h"

#include "messages/session_msg.h"
#include "net/game/game_bounds.h"
#include "net/game/game_result_text.h"
#include "net/game/game_room_records.h"
#include "net/game/game_room_rules.h"
#include "net/game/realtime_client.h"
#include "net/sound/announce_service.h"
#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"
#include "util/store/desktop_download.h"
#include "util/store/kifu_save_once.h"
#include "util/store/sgf_download_stub.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Larger boards than SGF can name are no boards of this service.
constexpr qint64 kMaxSetupSize = 52;

// A missing key gives the fallback. The value is clamped before the cast so that it cannot wrap:
// 3000000000 becomes 2147483647.
int sessionInt(const Json& object, const char* key, int fallback)
{
    const Json* value = kvjson::member(object, key);
    const qint64 n = value ? num_read::asIntOr(*value, fallback) : fallback;
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Only a JSON true counts; the number 1 or the text "true" reads as false.
bool sessionFlag(const Json& object, const char* key)
{
    const Json* value = kvjson::member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// An entry's item read as an integer, or none.
std::optional<int> entryInt(const Json& entry, std::size_t index)
{
    if (index >= entry.size())
        return std::nullopt;
    const std::optional<qint64> n = num_read::asIntOrNull(entry[index]);
    // Out of range gives none here, where sessionInt clamps: a clamped coordinate would be a
    // different point, not a missing one.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

// Places the [x, y] entries of `list` on the board as `colour`; answers how many.
int placeSetupStones(QList<int>& board, int size, const Json* list, int colour)
{
    // A list longer than the largest board has points is refused whole, before any stone is
    // placed.
    if (!list || !list->is_array() || list->size() > std::size_t(game_bounds::kBoardPoints))
        return 0;
    int placed = 0;
    for (const Json& entry : *list) {
        if (!entry.is_array() || entry.size() < 2)
            continue;
        const std::optional<int> x = entryInt(entry, 0);
        const std::optional<int> y = entryInt(entry, 1);
        // The caller made the board size * size long, so this check is what keeps the index below
        // within it. A bad entry is skipped and the rest still count.
        if (!x || !y || *x < 0 || *y < 0 || *x >= size || *y >= size)
            continue;
        // Rows follow one another: on a board of 19, x 3 and y 2 give 3 + 19 * 2 = 41.
        board[*x + size * *y] = colour;
        ++placed;
    }
    return placed;
}

// A player whose name is empty gets the fallback too, just as a missing player does.
QString playerName(const std::optional<PlayerInfo>& player, const QString& fallback)
{
    return player && !player->name.isEmpty() ? player->name : fallback;
}

}  // namespace

GameSession::GameSession(const QString& gameId, bool kids, int color, const QString& myName, const QString& token,
                         const QString& url, QObject* parent)
    : QObject(parent),
      _gameId(gameId),
      _kids(kids),
      _color(color),
      _myName(myName),
      _token(token),
      _url(url),
      _client(new RealtimeClient(url, this)),
      _announce(new AnnounceService(this)),
      _clock(*this)
{
    _announce->enabled = true;
    _client->setToken(_token);
    const auto queued = Qt::QueuedConnection;
    _subscriptions = {
        connect(_client, &RealtimeClient::states, this, &GameSession::handleState, queued),
        connect(_client, &RealtimeClient::moveEvents, this, &GameSession::handleMoveEvent, queued),
        connect(_client, &RealtimeClient::status, this, &GameSession::handleConnection, queued),
        connect(_client, &RealtimeClient::errors, this, [this] {
            // A call queued before the disconnect in endAll can still be delivered afterwards, so
            // this slot, like the handlers, checks _closed itself.
            if (!_closed)
                _clock.clearMoveSent();
        }, queued),
        connect(_client, &RealtimeClient::holds, this, &GameSession::handleHold, queued),
        connect(_client, &RealtimeClient::chat, this, &GameSession::keepChat349, queued),
    };
    // Connecting comes after the token and the subscriptions are set, so that nothing the link
    // reports from the start is missed.
    _client->connect(_gameId, _color, _myName);
    // The callback captures this session, so endAll must release the guard before the object goes.
    CloseGuard::hold(this, [this] { return closeReason346(); });
}

GameSession::~GameSession()
{
    endAll();
}

Pending<std::monostate> GameSession::close()
{
    endAll();
    return Pending<std::monostate>::resolved({});
}

void GameSession::endAll()
{
    if (_closed)
        return;
    // Set before the rest of the teardown, so that a handler or notice reached while it runs does
    // nothing, and the destructor after close() finds nothing left to end.
    _closed = true;
    CloseGuard::release(this);
    _announce->cancelPending();
    _clock.stop();
    // The subscriptions go before the link is closed, so that what the link emits while closing is
    // not queued for this session.
    for (QMetaObject::Connection& subscription : _subscriptions)
        disconnect(subscription);
    _client->close();
}

bool GameSession::finished() const
{
    return _state && _state->status == u"finished";
}

std::optional<CloseReason> GameSession::closeReason346() const
{
    // Before the first state there is no status, and so no reason to hold the window.
    const std::optional<QString> status = _state ? std::optional<QString>(_state->status) : std::nullopt;
    if (gameSessionPlaying346(_closed, _noGame, isPlayer(), status))
        return CloseReason::playing;
    return std::nullopt;
}

bool GameSession::gameSessionPlaying346(bool closed, bool gone, bool isPlayer, const std::optional<QString>& status)
{
    // Any non-empty status but "finished" counts as playing, "negotiation" included. An observer
    // never holds the window, nor does a player whose game is gone.
    return isPlayer && !closed && !gone && status && !status->isEmpty() && *status != u"finished";
}

void GameSession::keepChat349(const Json& message)
{
    if (_closed)
        return;
    _chatLog.append(message);
    while (_chatLog.size() > kChatKept) {
        _chatLog.removeFirst();
        ++_chatDropped;
    }
}

void GameSession::handleState(const GameState& state)
{
    if (_closed)
        return;
    // Taken before the new state overwrites the old one; checkAfterReconnection needs both
    // numbers.
    const std::optional<int> previousMoveNo = _state ? std::optional<int>(_state->moveNo) : std::nullopt;
    _state = state;
    _stateAt = Clock::current().monotonicMs();
    const GameState& s = *_state;
    // Needs _stateAt of this state, which becomes the opening time of a new endgame window.
    followEgWindow(s);
    _lostLines.take(s);

    if (s.status == u"playing" && !_started) {
        _started = true;
        if (isPlayer())
            _announce->announceStarted();
        // Stones on the board with no moves known are taken as the starting position, so that the
        // record can begin from them. With moves already in the list, the board may simply be
        // their outcome and is not kept.
        if (_moves.isEmpty() && std::any_of(s.board.cbegin(), s.board.cend(), [](int v) { return v != 0; }))
            _setupBoard = s.board;
    }
    // Announced on entering negotiation only. With no previous status the comparison also holds,
    // so a session that opens during negotiation announces it once.
    if (s.status == u"negotiation" && _lastStatus != u"negotiation")
        _announce->announceStopped();
    // The result may come in a later state than the finished status, so the latch waits until both
    // are there.
    if (s.status == u"finished" && s.result && !_resultAnnounced) {
        _resultAnnounced = true;
        _announce->announceResult(s.result);
    }
    // The latch is set before the attempt: one session tries once, even if the write fails and
    // further finished states arrive.
    if (s.status == u"finished" && isPlayer() && !_autoSaved) {
        _autoSaved = true;
        autoSave();
    }
    if (_rejoined)
        checkAfterReconnection(previousMoveNo);
    // The clock gets the previous turn next to the new state, so _lastTurn may change only after
    // this call.
    _clock.drive(s, _lastTurn);
    _lastTurn = s.turn;
    _lastStatus = s.status;
}

// Tells the endgame windows apart as the game room's countdown does, so that a room opened
// later counts the window from its opening.
void GameSession::followEgWindow(const GameState& state)
{
    const QString key = realtime_game_screen::egWindowKey(state.endgame);
    // Without a countdown the opening time is cleared. The key is remembered in either case, so
    // the next state is compared with this one.
    if (!realtime_game_screen::egCountdownLimit(state))
        _egWindowAt.reset();
    else if (realtime_game_screen::egOpensWindow(key, _egWindowKey, _egWindowAt.has_value()))
        _egWindowAt = _stateAt;
    _egWindowKey = key;
}

void GameSession::checkAfterReconnection(std::optional<int> previousMoveNo)
{
    // Cleared first, so that only the first state after the line returns is checked.
    _rejoined = false;
    const GameState& s = *_state;
    // Any turn but 2 counts as black's. An observer's colour matches neither side, so the check
    // goes on for players alone.
    const auto isMine = [this](int turn) { return (turn == 2 ? 2 : 1) == _color; };
    if (s.status != u"playing" || s.isRelay || !isMine(s.turn) || !_lastTurn || !isMine(*_lastTurn)
        || !_clock.turnStartAt())
        return;
    // It is the member's turn both before and after the outage. If the move number went from 40 to
    // 42, this is a new turn and the old timing is void. If it is still 40, the same turn goes on
    // and a move sent in it did not count, so only the sent mark is dropped.
    if (previousMoveNo != s.moveNo)
        _clock.voidTurn();
    else
        _clock.clearMoveSent();
}

void GameSession::handleMoveEvent(const Json& event)
{
    if (_closed)
        return;
    // A message with a full list replaces the record and is never also read as a single move.
    if (const Json* honpu = kvjson::member(event, "honpu"); honpu && honpu->is_object()) {
        applyHonpu(*honpu);
        return;
    }
    if (const Json* no = kvjson::member(event, "no"))
        if (const std::optional<qint64> number = num_read::asIntOrNull(*no)) {
            const qint64 known = _moves.size();
            // With 10 moves known, number 10 is a repeat and is dropped, 11 is added below, and 13
            // shows a gap that only the full list can fill. An event without a readable number
            // skips these checks and is added.
            if (*number <= known)
                return;
            if (*number > known + 1) {
                requestFullList();
                return;
            }
        }
    // A game holds no more moves than that: what the server streams past it is dropped.
    if (_moves.size() >= game_bounds::kGameMoves) {
        tellMovesBeyondBound();
        return;
    }
    // The start is the time this session took its first move, not a time from the server.
    if (!_startedAt)
        _startedAt = Clock::current().now();
    const int colour = sessionInt(event, "color", 0);
    // A pass is kept as the point -1, -1 and makes no move sound.
    if (sessionFlag(event, "pass")) {
        _moves.append(SgfMove{colour, -1, -1});
        return;
    }
    _moves.append(SgfMove{colour, sessionInt(event, "x", 0), sessionInt(event, "y", 0)});
    if (!sessionFlag(event, "quiet"))
        _announce->playMove();
}

void GameSession::requestFullList()
{
    // A burst of moves after a gap would ask once for each; within kSyncAskMs of the last request
    // no other is sent.
    const qint64 now = Clock::current().monotonicMs();
    if (_lastSyncAsk && now - *_lastSyncAsk < kSyncAskMs)
        return;
    _lastSyncAsk = now;
    _client->requestMovesSync();
}

void GameSession::applyHonpu(const Json& honpu)
{
    // A list of more moves than a game holds is not taken, and the member is told.
    const Json* moves = kvjson::member(honpu, "moves");
    // Without a move list the whole message is ignored, and the moves and setup known so far stay.
    if (!moves || !moves->is_array())
        return;
    if (moves->size() > std::size_t(game_bounds::kGameMoves)) {
        tellMovesBeyondBound();
        return;
    }
    QList<SgfMove> read;
    read.reserve(qsizetype(moves->size()));
    for (const Json& entry : *moves) {
        if (!entry.is_array() || entry.empty())
            continue;
        // Any first item but "B" is read as white.
        const int colour = entry[0] == "B" ? 1 : 2;
        const std::optional<int> x = entryInt(entry, 1);
        const std::optional<int> y = entryInt(entry, 2);
        // An entry without two readable coordinates, such as ["B"], becomes a pass; it keeps its
        // place, so later moves keep their numbers.
        read.append(x && y ? SgfMove{colour, *x, *y} : SgfMove{colour, -1, -1});
    }
    _moves = std::move(read);

    // The old setup belonged to the old list, so it goes even when this message brings none.
    _setupBoard.reset();
    const Json* sizeValue = kvjson::member(honpu, "size");
    const std::optional<qint64> size = sizeValue ? num_read::asIntOrNull(*sizeValue) : std::nullopt;
    // Checked before the cast and the allocation: the largest board accepted has 52 * 52 = 2704
    // points.
    if (size && *size >= 1 && *size <= kMaxSetupSize) {
        const int n = int(*size);
        QList<int> board(qsizetype(n) * n, 0);
        const int placed = placeSetupStones(board, n, kvjson::member(honpu, "setup_black"), 1)
            + placeSetupStones(board, n, kvjson::member(honpu, "setup_white"), 2);
        if (placed > 0)
            _setupBoard = std::move(board);
    }
    // The gap is filled, so a new one may be asked about at once, without waiting out the
    // interval.
    _lastSyncAsk.reset();
    if (!_moves.isEmpty() && !_startedAt)
        _startedAt = Clock::current().now();
}

void GameSession::handleConnection(const QString& status)
{
    if (_closed)
        return;
    if (status == u"no_game") {
        // Also ends the close guard's reason, since gameSessionPlaying346 takes a gone game as not
        // playing.
        _noGame = true;
        _clock.stop();
        notice(_client->noGameError().value_or(SessionMsg::gameGone()));
    } else if (status == u"reconnecting") {
        _online = false;
        _gaveUp = false;
        // Repeated reports keep the first time. With reports at 1000 and 4000 and the line back at
        // 9000, the clock is told of the whole outage, 1000 to 9000.
        if (!_outageStart)
            _outageStart = Clock::current().monotonicMs();
    } else if (status == u"gave_up") {
        _gaveUp = true;
    } else if (status == u"online") {
        if (_outageStart)
            _clock.resumeAfterOutage(*_outageStart, Clock::current().monotonicMs());
        _outageStart.reset();
        _online = true;
        _gaveUp = false;
        // Set on the first connection too; checkAfterReconnection then finds no previous turn and
        // changes nothing.
        _rejoined = true;
    }
}

void GameSession::handleHold(const Json& hold)
{
    if (!_closed)
        _clock.handleHold(hold);
}

void GameSession::markMoveSent(std::optional<qint64> at)
{
    _clock.markMoveSent(at.value_or(Clock::current().monotonicMs()));
}

QString GameSession::resultMessage(const Json& result) const
{
    ResultFacts facts;
    facts.color = _color;
    facts.kids = _kids;
    // The pointer borrows the session's own state for this call only; it is null before the first
    // state.
    facts.state = _state ? &*_state : nullptr;
    facts.noShowBoth = _client->noShowBoth();
    facts.noResultEvent = _client->noResultEvent();
    facts.arbitrationBy = _client->arbitrationBy();
    return game_result_text::resultMessage(result, facts);
}

QString GameSession::winLabel(const std::optional<Json>& result)
{
    return game_result_text::winLabel(result);
}

QString GameSession::mokuText(const Json& margin)
{
    return game_result_text::mokuText(margin);
}

bool GameSession::_endedWithoutEndgame332() const
{
    return game_result_text::endedWithoutEndgame(_state ? &*_state : nullptr);
}

void GameSession::tellMovesBeyondBound()
{
    // The exchange returns the old value and sets the flag in one step, so the notice comes once a
    // session, whether a single move or a full list passed the bound.
    if (std::exchange(_movesBeyondBoundTold, true))
        return;
    notice(SessionMsg::movesBeyondBound(game_bounds::kGameMoves));
}

void GameSession::notice(const QString& text)
{
    if (!_closed)
        emit info(text);
}

// Marks the game saved once its main record is on the disk, not before: a write that
// fails leaves the game to a later session instead of losing it for good.
void GameSession::autoSave()
{
    if (!sgf_download_stub::kCanDownloadFile())
        return;
    const QString key = KifuSaveOnce::netKey(_gameId);
    // An earlier session may have saved this game already; then nothing is written and no notice
    // is given.
    if (KifuSaveOnce::saved(key))
        return;
    const QList<QPair<QString, QString>> files = buildAutoSaveKifu(*_state);
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The files are written in order, whole game first. If a later one fails, the game is
        // already marked saved, but the notice is left out.
        if (!desktop_store_3093::desktopWriteDownload(files[i].first + u".sgf"_s, files[i].second))
            return;
        if (i == 0)
            KifuSaveOnce::mark(key);
    }
    notice(SessionMsg::autoSaved());
}

QList<QPair<QString, QString>> GameSession::buildAutoSaveKifu(const GameState& state) const
{
    const KvRoomSpec* room = korvane_rooms::kvRoomById(state.room);
    // A session that took no moves has no start time, so the record gets the present one.
    return game_room_records::kifuFiles(state, _moves, _setupBoard, _startedAt.value_or(Clock::current().now()),
                                        playerName(state.blackPlayer, u"黒"_s), playerName(state.whitePlayer, u"白"_s),
                                        room ? std::optional<QString>(room->name) : std::nullopt, true);
}
