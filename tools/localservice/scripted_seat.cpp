/*
 * Drives one player's seat by reacting to the game side's signals. Each update first tries the
 * pending endgame answer, then a start action, then the turn: a queued or automatic step is
 * picked, waits out its think time on a timer and goes to GameSide::actFor as a JSON message.
 * Queueing a step or an answer posts a deferred update, so the same path also serves a turn that
 * has already begun. The flag _seated gates all of this, and a seat that has left sends nothing
 * more. Refusals of timed and start actions gather in _refusals, while direct calls return theirs
 * to the caller.
 */
#include "localservice/scripted_seat.h"

#include "engine/go_rules.h"
#include "localservice/game_side.h"
#include "util/json/json.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The first point of the board (row by row from the point `start`, round to it again)
// where the rules let `colour` play, passing over points whose every neighbour is already
// its own (its eyes); none when there is no such point.
std::optional<Pt> seatFreePoint(const QList<int>& board, int size, int colour, int ko, int start = 0)
{
    const int points = size * size;
    for (int n = 0; n < points; ++n) {
        // Wraps past the last point: on a 9x9 board a start of 80 tries (8, 8) first and (0, 0)
        // next.
        const int at = (start + n) % points;
        const int x = at % size;
        const int y = at / size;
        if (board.value(at) != 0)
            continue;
        // Neighbours off the board do not count against an eye, so in a corner two stones of
        // `colour` are enough to have the point passed over.
        bool eye = true;
        const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& a : around)
            if (a[0] >= 0 && a[1] >= 0 && a[0] < size && a[1] < size && board.value(a[0] + size * a[1]) != colour)
                eye = false;
        if (eye)
            continue;
        if (go_rules::play(board, size, x, y, colour, ko).ok)
            return Pt{x, y};
    }
    return std::nullopt;
}

// A start that wanders over the board with the game and its move number (the same in
// every run, unlike Qt's seeded hashes).
int seatScatterStart(const QString& gameId, int moveNo, int points)
{
    quint32 h = 2166136261u;
    for (const QChar c : gameId)
        h = (h ^ c.unicode()) * 16777619u;
    h = (h ^ quint32(moveNo)) * 2654435761u;
    // The unsigned arithmetic above wraps by definition, so the start is repeatable; an empty
    // board size gives 0 instead of a division by zero.
    return points > 0 ? int((h >> 8) % quint32(points)) : 0;
}

}  // namespace

ScriptedSeat::ScriptedSeat(GameSide& side, const QString& gameId, int colour, QObject* parent)
    : QObject(parent), _side(side), _gameId(gameId), _colour(colour)
{
    QObject::connect(&_side, &GameSide::updated, this, &ScriptedSeat::_onUpdated);
    // Pressing start depends on the opponent being present, which can change without a game
    // update, so presence needs its own trigger.
    QObject::connect(&_side, &GameSide::presenceChanged, this, [this](const QString& gameId) {
        if (gameId == _gameId && _seated)
            _start();
    });
    _side.setSeatPresent(_gameId, _colour, true);
    // The turn may be the seat's already; the caller queues its steps first.
    QTimer::singleShot(0, this, [this] { _onUpdated(_gameId); });
}

ScriptedSeat::~ScriptedSeat()
{
    leave();
}

void ScriptedSeat::leave()
{
    if (!_seated)
        return;
    // Cleared before the side is told, so that a signal raised by that call finds the seat already
    // gone; it also makes the destructor's second leave() do nothing.
    _seated = false;
    _turnTimer.cancel();
    _egTimer.cancel();
    _side.setSeatPresent(_gameId, _colour, false);
}

std::optional<QString> ScriptedSeat::play(int x, int y, int elapsedSec)
{
    return _act("move", elapsedSec, x, y);
}

std::optional<QString> ScriptedSeat::pass(int elapsedSec)
{
    return _act("pass", elapsedSec);
}

std::optional<QString> ScriptedSeat::resign()
{
    return _act("resign", 0);
}

void ScriptedSeat::queue(const Step& step)
{
    _script.append(step);
    QTimer::singleShot(0, this, [this] { _onUpdated(_gameId); });
}

void ScriptedSeat::setAutoStep(std::optional<Step> step)
{
    // Affects steps chosen from now on: a step whose think time is already running was copied into
    // its timer and is still taken, even after std::nullopt.
    _autoStep = step;
    QTimer::singleShot(0, this, [this] { _onUpdated(_gameId); });
}

void ScriptedSeat::answerEndgame(const QString& atStep, const Json& message, qint64 thinkMs)
{
    _egAnswers.append({atStep, message, thinkMs});
    QTimer::singleShot(0, this, [this] { _onUpdated(_gameId); });
}

std::optional<QString> ScriptedSeat::act(const Json& message)
{
    if (!_seated)
        return u"席を離れています。"_s;
    return _side.actFor(_gameId, _colour, message);
}

void ScriptedSeat::_answerEndgame()
{
    // Only the first answer is considered, so one that waits for its step holds back those behind
    // it.
    if (_egAnswers.isEmpty() || _egTimer.isActive())
        return;
    const GameTable* table = _side.table(_gameId);
    if (!table || table->status() != u"negotiation"_s || table->endgame().egState() != _egAnswers.first().atStep)
        return;
    _egTimer = Clock::current().singleShot(std::max<qint64>(0, _egAnswers.first().thinkMs), this, [this] {
        // The negotiation may have moved on during the think time; the answer then stays at the
        // head until its step comes round again.
        const GameTable* now = _side.table(_gameId);
        if (_egAnswers.isEmpty() || !now || now->status() != u"negotiation"_s
            || now->endgame().egState() != _egAnswers.first().atStep)
            return;
        // Taken off before sending, so that an update raised inside act() sees the next answer at
        // the head and not this one again.
        const EgAnswer answer = _egAnswers.takeFirst();
        if (const std::optional<QString> refusal = act(answer.message)) {
            _refusals.append(*refusal);
            _egAnswers.prepend(answer);  // again at the next update
        }
    });
}

void ScriptedSeat::_start()
{
    // Ready once its opponent has come: it presses 開始 and, as black, takes the fixed
    // handicap placement.
    const GameTable* table = _side.table(_gameId);
    if (!table || table->setup().relay || _startPending)
        return;
    const QString status = table->status();
    // Colours are 1 and 2, so 3 - _colour is the opponent. The check on startPressed keeps later
    // updates from pressing again.
    const bool toPress = status == u"pregame"_s && table->startEnabled() && table->present(3 - _colour)
        && !table->startPressed().contains(_colour);
    const char* type = toPress ? "start_game" : status == u"setup"_s && _colour == 1 ? "place_fixed" : nullptr;
    if (!type)
        return;
    // Not inside the update that told of it; no thinking time, so not on the program's clock.
    _startPending = true;
    QTimer::singleShot(0, this, [this, type] {
        // Reset before acting, so that an update raised by the action can schedule the next one,
        // such as the handicap placement after the start.
        _startPending = false;
        if (!_seated)
            return;
        if (const std::optional<QString> refusal = act(Json{{"type", type}}))
            _refusals.append(*refusal);
    });
}

void ScriptedSeat::_onUpdated(const QString& gameId)
{
    if (gameId != _gameId || !_seated)
        return;
    _answerEndgame();
    _start();
    // One step per turn: further updates while the seat is thinking must not take another step
    // from the script.
    if (_turnTimer.isActive())
        return;
    const GameTable* table = _side.table(_gameId);
    if (!table || table->status() != u"playing"_s || table->turn() != _colour)
        return;
    if (_script.isEmpty() && !_autoStep)
        return;
    // A queued step goes before the automatic one and leaves the script when its think time
    // starts, so queued() drops before the move is made.
    const Step step = _script.isEmpty() ? *_autoStep : _script.takeFirst();
    _turnTimer = Clock::current().singleShot(std::max<qint64>(0, step.thinkMs), this, [this, step] { _take(step); });
}

void ScriptedSeat::_take(const Step& step)
{
    // Whole seconds, rounded down: 2999 ms is reported as 2, and a negative think time as 0.
    const int elapsed = int(std::max<qint64>(0, step.thinkMs) / 1000);
    std::optional<QString> refusal;
    switch (step.kind) {
    case Step::Kind::play:
        refusal = play(step.x, step.y, elapsed);
        break;
    case Step::Kind::pass:
        refusal = pass(elapsed);
        break;
    case Step::Kind::resign:
        refusal = resign();
        break;
    case Step::Kind::any: {
        const GameTable* table = _side.table(_gameId);
        const std::optional<Pt> point =
            table ? seatFreePoint(table->board(), table->setup().size, _colour, table->koPoint()) : std::nullopt;
        refusal = point ? play(point->x, point->y, elapsed) : pass(elapsed);
        break;
    }
    case Step::Kind::scatter: {
        const GameTable* table = _side.table(_gameId);
        const std::optional<Pt> point = table ? scatterPoint(*table, _colour) : std::nullopt;
        refusal = point ? play(point->x, point->y, elapsed) : resign();
        break;
    }
    }
    // A refused step is recorded but not put back, unlike an endgame answer.
    if (refusal)
        _refusals.append(*refusal);
}

std::optional<Pt> ScriptedSeat::scatterPoint(const GameTable& game, int colour)
{
    // The start depends on the game's id and move count alone, so the same position of the same
    // game gives the same point to a seat and to a caller filling in earlier moves.
    const int size = game.setup().size;
    return seatFreePoint(game.board(), size, colour, game.koPoint(),
                         seatScatterStart(game.id(), game.moveCount(), size * size));
}

std::optional<QString> ScriptedSeat::_act(const char* type, int elapsedSec, int x, int y)
{
    if (!_seated)
        return u"席を離れています。"_s;
    Json message{{"type", type}, {"elapsed", std::max(0, elapsedSec)}};
    // Passes and resignations keep the default of -1 for both and carry no coordinates; one
    // non-negative value is enough to send the pair.
    if (x >= 0 || y >= 0) {
        message["x"] = x;
        message["y"] = y;
    }
    return _side.actFor(_gameId, _colour, message);
}
