#pragma once

#include "engine/board_point.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// The move-input guard of one pen press: the pointer must rest on a point for the lag
// before the point is armed, and the release decides the move. A stray touch thus never
// becomes a stone that cannot be taken back.

enum class MoveState { idle, pressing, armed, decided, cancelled };

struct MoveResult {
    std::optional<Pt> point;         // the decided move
    std::optional<QString> message;  // the reason of a cancellation
};

// The input timing of a kind of room.
struct MemberParams {
    int lagMs;
    int confirmMs;
    QStringView label;

    static const MemberParams kids;
    static const MemberParams others;
    static const MemberParams& forRoom(bool kidsRoom);
};

// True when b is a or one of its eight neighbours.
bool within8(Pt a, Pt b);

// The lag in milliseconds for a setting in seconds: 300 for a setting that is not a
// positive finite number, else rounded and held within 50 and the confirm time less 500.
int moveLagMs350(bool kidsRoom, double seconds);

// Times are milliseconds on a clock that the caller restarts at the press.
class MoveAttempt {
public:
    static MoveAttempt forRoom(bool kidsRoom, double lagSeconds);

    void down(Pt pt);
    void move(Pt pt, qint64 t);
    void tick(qint64 t);
    void up(qint64 t);

    int lagMs() const { return _lagMs; }
    int confirmMs() const { return _confirmMs; }
    MoveState state() const { return _state; }
    // The transparency in percent of the stone shown under the press: 90 while pressing,
    // 50 once armed, 0 when decided; none otherwise.
    std::optional<int> ghostOpacity() const;
    Pt startPt() const { return _startPt; }
    Pt currentPt() const { return _currentPt; }
    std::optional<Pt> armedPt() const { return _armedPt; }
    qint64 startMs() const { return _startMs; }
    qint64 lastMoveMs() const { return _lastMoveMs; }
    bool leftArea() const { return _leftArea; }
    const MoveResult& result() const { return _result; }

private:
    MoveAttempt(int lagMs, int confirmMs);

    bool _live() const { return _state == MoveState::pressing || _state == MoveState::armed; }
    void _decide(Pt pt);
    void _cancel(const char* reason);

    int _lagMs;
    int _confirmMs;
    MoveState _state = MoveState::idle;
    Pt _startPt;
    Pt _currentPt;
    std::optional<Pt> _armedPt;
    qint64 _startMs = 0;
    qint64 _lastMoveMs = 0;
    bool _leftArea = false;
    MoveResult _result;
};
