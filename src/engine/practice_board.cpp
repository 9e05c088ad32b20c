/*
 * Runs a practice board fed by pointer events. A press opens a MoveAttempt, moves and ticks keep
 * it informed, and a decided release passes its point to applyMove, which lets go_rules judge it
 * and then updates stones, captures, ko and turn. One pointer holds the board at a time. tick has
 * to be called repeatedly during a press, since arming and the time limit depend on it.
 */
#include "engine/practice_board.h"

#include "engine/go_rules.h"
#include "util/async/clock.h"

namespace {

QString practiceCancelled(const MoveAttempt& attempt)
{
    return QStringLiteral("着手キャンセル：") + attempt.result().message.value_or(QString());
}

}  // namespace

PracticeBoard::PracticeBoard(bool kids) : _kids(kids), _board(kSize * kSize, 0) {}

std::optional<Pt> PracticeBoard::ghost() const
{
    // An opacity exists only when there is an attempt, which makes the dereference valid.
    return ghostOpacity() ? std::optional<Pt>(_attempt->currentPt()) : std::nullopt;
}

std::optional<int> PracticeBoard::ghostOpacity() const
{
    return _attempt ? _attempt->ghostOpacity() : std::nullopt;
}

bool PracticeBoard::pressLive() const
{
    return _attempt && (_attempt->state() == MoveState::pressing || _attempt->state() == MoveState::armed);
}

qint64 PracticeBoard::pressMs() const
{
    // MoveAttempt counts from the press, so the clock reading is turned into time elapsed since
    // then.
    return _pressStartMs ? Clock::current().monotonicMs() - *_pressStartMs : 0;
}

void PracticeBoard::press(int pointerId, std::optional<Pt> point, double lagSeconds)
{
    if (_pointerId)
        return;
    // The pointer is taken before the checks below, so a press that opens no attempt still keeps
    // others out until it is released or cancelled.
    _pointerId = pointerId;
    if (_inputMode != InputMode::pen || !point)
        return;
    if (_board.at(go_rules::idx(kSize, point->x, point->y)) != 0) {
        _message = QStringLiteral("すでに石があります");
        return;
    }
    _pressStartMs = Clock::current().monotonicMs();
    _attempt = MoveAttempt::forRoom(_kids, lagSeconds);
    _attempt->down(*point);
    _message.clear();
}

void PracticeBoard::tick()
{
    if (!pressLive())
        return;
    _attempt->tick(pressMs());
    if (_attempt->state() == MoveState::cancelled) {
        // The reason lives in the attempt, so the message is built before the reset. The pointer
        // stays held, and a new press has to wait until it is lifted.
        _message = practiceCancelled(*_attempt);
        _attempt.reset();
    }
}

void PracticeBoard::move(int pointerId, std::optional<Pt> point)
{
    if (_pointerId != pointerId || _inputMode != InputMode::pen || !_attempt || !point)
        return;
    _attempt->move(*point, pressMs());
}

void PracticeBoard::release(int pointerId)
{
    if (_pointerId != pointerId)
        return;
    // Freed ahead of the early return, so the next press is accepted even when this one had no
    // attempt left.
    _pointerId.reset();
    if (_inputMode != InputMode::pen || !_attempt)
        return;
    _attempt->up(pressMs());
    if (_attempt->state() == MoveState::decided && _attempt->result().point)
        applyMove(_attempt->result().point->x, _attempt->result().point->y);
    else if (_attempt->state() == MoveState::cancelled)
        _message = practiceCancelled(*_attempt);
    _attempt.reset();
}

void PracticeBoard::cancel(int pointerId)
{
    if (_pointerId != pointerId)
        return;
    _pointerId.reset();
    if (!_attempt)
        return;
    _attempt.reset();
    _message = QStringLiteral("着手キャンセル（入力中断）");
}

void PracticeBoard::applyMove(int x, int y)
{
    const int colour = colourToPlay();
    const go_rules::PlayResult played = go_rules::play(_board, kSize, x, y, colour, _koPoint);
    // A refused move changes only the message; stones, captures, ko and turn stay as they were.
    if (!played.ok || !played.board) {
        _message = played.message.value_or(QStringLiteral("反則手"));
        return;
    }
    _board = *played.board;
    const int taken = int(played.captured.size());
    if (colour == 1)
        _capturesBlack += taken;
    else
        _capturesWhite += taken;
    _lastIndex = x + kSize * y;
    // Free placement forbids no ko recapture and leaves the turn alone, so alternate play later
    // resumes with the same side.
    if (_freePlace) {
        _koPoint = -1;
    } else {
        _koPoint = played.koPoint;
        _turn = _turn == 1 ? 2 : 1;
    }
    _message = taken > 0 ? QString::number(taken) + QStringLiteral("子 取りました") : QString();
}

void PracticeBoard::pass()
{
    // The ko ban ends with a pass, and -1 stands for no point.
    _koPoint = -1;
    _turn = _turn == 1 ? 2 : 1;
    _lastIndex = -1;
    _message = QStringLiteral("練習碁盤では終局協議へは進みません（パスは手番の受け渡しのみ）。");
}

void PracticeBoard::clear()
{
    _board = QList<int>(kSize * kSize, 0);
    _turn = 1;
    _koPoint = -1;
    _lastIndex = -1;
    _capturesBlack = 0;
    _capturesWhite = 0;
    // A running press was checked against the old stones, so it is dropped. The free placement
    // setting and the chosen colour survive.
    _dropPress();
    _message = QStringLiteral("盤をクリアしました。");
}

void PracticeBoard::setFreePlace(bool on)
{
    _freePlace = on;
    _dropPress();
    _message = on ? QStringLiteral("自由配置：手番を交互にせず、選んだ色の石を置けます（形を並べる練習用）。オフで通常の交互着手に戻ります。")
                  : QStringLiteral("通常の交互着手に戻りました");
}

void PracticeBoard::setPlaceColor(int colour)
{
    // Other values are ignored and the former colour stays; 0 marks an empty point on the board.
    if (colour == 1 || colour == 2)
        _placeColor = colour;
}

// The pointer is not freed here, so a finger still down can neither play nor start a new press
// before it lifts.
void PracticeBoard::_dropPress()
{
    _attempt.reset();
    _pressStartMs.reset();
}
