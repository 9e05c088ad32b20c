/*
 * Follows one press from touch to verdict as a small state machine. Moves restart the resting
 * time, ticks arm the point or run out the time limit, and the release decides or cancels. Decided
 * and cancelled are final and a press starts only from idle, so each press needs a new object.
 */
#include "engine/move_attempt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const MemberParams MemberParams::kids{
    300, 3000, u"キッズ(直感)＝タイムラグ0.3秒/着手確認3秒（★第350【問659】(b)・【問661】＝全室一律）"};
const MemberParams MemberParams::others{300, 3000, u"他室一律＝タイムラグ0.3秒/着手確認3秒"};

const MemberParams& MemberParams::forRoom(bool kidsRoom)
{
    return kidsRoom ? kids : others;
}

bool within8(Pt a, Pt b)
{
    return std::abs(qint64(a.x) - b.x) <= 1 && std::abs(qint64(a.y) - b.y) <= 1;
}

int moveLagMs350(bool kidsRoom, double seconds)
{
    // NaN would pass through the clamp, and its conversion to int is undefined, so it is sorted
    // out here.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 300;
    const double upper = MemberParams::forRoom(kidsRoom).confirmMs - 500;
    // Held as a real first: a huge setting must not overflow the conversion to int.
    return int(std::clamp(std::round(seconds * 1000), 50.0, upper));
}

MoveAttempt::MoveAttempt(int lagMs, int confirmMs)
    : _lagMs(lagMs)
    , _confirmMs(confirmMs)
{
}

MoveAttempt MoveAttempt::forRoom(bool kidsRoom, double lagSeconds)
{
    return MoveAttempt(moveLagMs350(kidsRoom, lagSeconds), MemberParams::forRoom(kidsRoom).confirmMs);
}

void MoveAttempt::down(Pt pt)
{
    if (_state != MoveState::idle)
        return;
    _state = MoveState::pressing;
    _startPt = pt;
    _currentPt = pt;
    _startMs = 0;
    _lastMoveMs = 0;
    _armedPt.reset();
    _leftArea = false;
}

void MoveAttempt::move(Pt pt, qint64 t)
{
    if (!_live() || pt == _currentPt)
        return;
    _currentPt = pt;
    _lastMoveMs = t;
    // Measured from the first point, not the previous one, and afresh on each move, so coming back
    // clears the flag. The armed point is kept for up to fall back on.
    _leftArea = !within8(_startPt, pt);
    _state = MoveState::pressing;
}

void MoveAttempt::tick(qint64 t)
{
    if (!_live())
        return;
    // The limit runs from the press and is tested before arming, so resting on a point does not
    // extend it.
    if (t - _startMs >= _confirmMs) {
        _cancel("着手確認時間満了");
        return;
    }
    if (t - _lastMoveMs >= _lagMs) {
        _state = MoveState::armed;
        _armedPt = _currentPt;
    }
}

void MoveAttempt::up(qint64 t)
{
    if (!_live())
        return;
    // Leaving the area outweighs an armed point. With a lag of 300, a point armed at A followed by
    // a slip to neighbour B 100 ms before the release still plays A. Arming happens only in tick,
    // so without a tick after the lag the release cancels.
    if (_leftArea)
        _cancel("周囲8点外でのアップ");
    else if (_armedPt && *_armedPt == _currentPt && t - _lastMoveMs >= _lagMs)
        _decide(_currentPt);
    else if (_armedPt && within8(_startPt, *_armedPt))
        _decide(*_armedPt);
    else
        _cancel("タイムラグ未了（誤着防御）");
}

void MoveAttempt::_decide(Pt pt)
{
    _state = MoveState::decided;
    _result = MoveResult{pt, std::nullopt};
    _armedPt = pt;
}

void MoveAttempt::_cancel(const char* reason)
{
    _state = MoveState::cancelled;
    _result = MoveResult{std::nullopt, QString::fromUtf8(reason)};
}

std::optional<int> MoveAttempt::ghostOpacity() const
{
    switch (_state) {
    case MoveState::pressing:
        return 90;
    case MoveState::armed:
        return 50;
    case MoveState::decided:
        return 0;
    case MoveState::idle:
    case MoveState::cancelled:
        break;
    }
    return std::nullopt;
}
