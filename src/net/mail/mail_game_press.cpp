/*
 * Turns pointer events on the board into taps for the endgame, taps for the anticipation editor,
 * or a press-and-hold move. pointerDown claims one pointer id, and events of other pointers are
 * ignored until pointerUp or pointerCancel frees it. _penDown sets up the attempt, its stopwatch
 * and the tick timer together, and _dropAttempt ends them together. In between, ticks and slides
 * feed the attempt, and the release hands a decided point to _decideMove. The view functions at
 * the end derive the position, mark and ghost stone from the same state.
 */
#include "net/mail/mail_game_screen_state.h"

#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

using namespace Qt::StringLiterals;

// The board's presses: routed to the endgame or the editor while they are active, else
// press-and-hold through the move guard, whose decided point becomes _decideMove.

namespace {

const QString kPressCancelled = u"着手キャンセル："_s;

}  // namespace

void MailGameScreenState::pointerDown(int pointer, std::optional<Pt> point, bool secondary)
{
    if (!shown() || _pointerId)
        return;
    // Claimed before the routing, so a tap or a refused press also holds the pointer until its
    // release; _onUp then finds no attempt and does nothing.
    _pointerId = pointer;
    if (_negotiating()) {
        if (point && _hooks.negTap)
            _hooks.negTap(*point, secondary);
        return;
    }
    if (_d.antEditing) {
        if (point && _hooks.antTap)
            _hooks.antTap(*point);
        return;
    }
    _penDown(point);
}

bool MailGameScreenState::_guardMoveInput()
{
    // The order picks the reason shown: _needStart() holds only in the member's own turn, and
    // _myTurn() is false in a finished game, so the finished test must come before the turn test.
    QString refusal;
    if (_needStart())
        refusal = u"「対局開始」を押してください"_s;
    else if (_finished())
        refusal = u"対局は終了しています"_s;
    else if (!_myTurn())
        refusal = u"貴方の手番ではありません"_s;
    else if (_d.pendingPass)
        refusal = u"パスを送信待ちに保存します。[終了]で送信箱の「未送信」の行へ戻り、[送信]ボタンで相手方へ送られます。"_s;
    else if (_d.pendingMove)
        refusal = u"着手が決まりました。想定図を作成される場合は「想定図作成」ボタンを押して作成してください。"_s;
    else
        return true;
    _d.message = refusal;
    _repaint();
    return false;
}

void MailGameScreenState::_penDown(std::optional<Pt> point)
{
    if (!_guardMoveInput() || !point)
        return;
    // Row by row: on 9 lines, x 2 and y 3 give 2 + 9 × 3 = 29.
    const int at = point->x + _d.boardSize * point->y;
    if (at < 0 || at >= _d.board.size())
        return;
    if (_d.board.at(at) != 0) {
        _d.message = u"すでに石があります"_s;
        _repaint();
        return;
    }
    // _now() reads this stopwatch, so it restarts for each press and the attempt is given times
    // counted from its own press.
    _inputClock.reset();
    _inputClock.start();
    notePress();
    _attempt = MoveAttempt::forRoom(_args.kids, gEnvSettings().moveInvalidSec);
    _attempt->down(*point);
    _d.message.clear();
    _pressLoop = Clock::current().periodic(kPressLoopMs, this, [this] { _tickLoop(); });
    _repaint();
}

void MailGameScreenState::_tickLoop()
{
    // A state other than pressing or armed ends the timer but keeps the attempt, which _onUp still
    // has to read.
    if (!shown() || !_attempt
        || (_attempt->state() != MoveState::pressing && _attempt->state() != MoveState::armed)) {
        _pressLoop.cancel();
        return;
    }
    _attempt->tick(_now());
    // The hold can be cancelled with the pointer still down. The attempt is dropped here, so the
    // later release finds none and leaves this message standing.
    if (_attempt->state() == MoveState::cancelled) {
        _d.message = kPressCancelled + _attempt->result().message.value_or(QString());
        _dropAttempt();
        _repaint();
        return;
    }
    emit boardChanged();
}

void MailGameScreenState::pointerMove(int pointer, std::optional<Pt> point)
{
    if (!shown() || _pointerId != pointer || _d.antEditing)
        return;
    _onMoveDrag(point);
}

void MailGameScreenState::_onMoveDrag(std::optional<Pt> point)
{
    if (!_attempt || !point)
        return;
    _attempt->move(*point, _now());
    emit boardChanged();
}

void MailGameScreenState::pointerUp(int pointer)
{
    if (!shown() || _pointerId != pointer)
        return;
    _pointerId.reset();
    if (!_d.antEditing)
        _onUp();
}

void MailGameScreenState::_onUp()
{
    if (!_attempt)
        return;
    _attempt->up(_now());
    if (_attempt->state() == MoveState::decided && _attempt->result().point) {
        // Point, seconds and press reading are copied first, because _dropAttempt destroys the
        // attempt and ends the press.
        const Pt point = *_attempt->result().point;
        // The seconds of the press: the clock stood still while the stone was held.
        const int seconds = _thinkSecAtDown();
        const std::optional<qint64> pressMs = _d.pressMs;
        _dropAttempt();
        emit boardChanged();
        _decideMove(point, seconds, pressMs);
        return;
    }
    if (_attempt->state() == MoveState::cancelled)
        _d.message = kPressCancelled + _attempt->result().message.value_or(QString());
    _dropAttempt();
    _repaint();
}

void MailGameScreenState::pointerCancel(int pointer)
{
    if (!shown() || _pointerId != pointer)
        return;
    // The pointer is freed even without an attempt, else the next press would be refused; the
    // message is only for a hold that was broken off.
    _pointerId.reset();
    if (!_attempt)
        return;
    _dropAttempt();
    _d.message = u"着手キャンセル（入力中断）"_s;
    _repaint();
}

void MailGameScreenState::_dropAttempt()
{
    _attempt.reset();
    _pressLoop.cancel();
    _inputClock.stop();
    endPress();
}

// What the board shows.

bool MailGameScreenState::_beauty() const
{
    return !_d.antEditing && gEnvSettings().boardStone == 1 && _d.boardSize == 19;
}

int MailGameScreenState::_markerIndex() const
{
    if (_d.antEditing || _d.lastMove < 0)
        return -1;
    // A pending stone is only on the preview board, so the mark is looked up there. An index past
    // the board or on an empty point gives -1, no mark.
    const QList<int>& shown = _d.pendingMove ? _d.previewBoard : _d.board;
    return _d.lastMove < shown.size() && shown.at(_d.lastMove) != 0 ? _d.lastMove : -1;
}

realtime_game_screen::BoardView MailGameScreenState::boardView() const
{
    realtime_game_screen::BoardView view;
    view.lines = _d.boardSize;
    // A figure that is not size × size long is not drawn: the game's board stands instead.
    const qsizetype points = qsizetype(_d.boardSize) * _d.boardSize;
    if (_d.antEditing && _hooks.antBoard) {
        view.board = _hooks.antBoard();
        if (view.board.size() == points)
            return view;
    }
    if (_hooks.endgameView) {
        std::optional<realtime_game_screen::BoardView> endgame = _hooks.endgameView();
        if (endgame && endgame->board.size() == points) {
            // Line count and last-move mark are set here whatever the hook filled in; its other
            // marks pass through.
            endgame->lines = _d.boardSize;
            endgame->lastIndex = _markerIndex();
            return *endgame;
        }
    }
    view.board = boardFigure();
    view.lastIndex = _markerIndex();
    return view;
}

std::optional<Pt> MailGameScreenState::ghost() const
{
    if (!_attempt || (_attempt->state() != MoveState::pressing && _attempt->state() != MoveState::armed))
        return std::nullopt;
    return _attempt->currentPt();
}

std::optional<int> MailGameScreenState::ghostOpacity() const
{
    // ghost() gives a point only while there is an attempt, so the dereference holds.
    return ghost() ? _attempt->ghostOpacity() : std::nullopt;
}
