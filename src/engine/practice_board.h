#pragma once

#include "engine/board_point.h"
#include "engine/input_mode.h"
#include "engine/move_attempt.h"

#include <QList>
#include <QString>

#include <optional>

// The practice board: a local 9×9 board on which a member learns the press-and-hold move
// input without a server. Both colours play in turn with captures and ko, a pass hands
// the turn over, and free placement lays stones of one chosen colour. Nothing is sent or
// saved. The press's stopwatch runs on the program's clock.
class PracticeBoard {
public:
    static constexpr int kSize = 9;

    explicit PracticeBoard(bool kids);

    const QList<int>& board() const { return _board; }
    int turn() const { return _turn; }
    int koPoint() const { return _koPoint; }
    int lastIndex() const { return _lastIndex; }
    int capturesBlack() const { return _capturesBlack; }
    int capturesWhite() const { return _capturesWhite; }
    InputMode inputMode() const { return _inputMode; }
    std::optional<int> pointerId() const { return _pointerId; }
    const std::optional<MoveAttempt>& attempt() const { return _attempt; }
    const QString& message() const { return _message; }
    bool freePlace() const { return _freePlace; }
    int placeColor() const { return _placeColor; }

    // The colour a press lays now.
    int colourToPlay() const { return _freePlace ? _placeColor : _turn; }
    // The ghost stone of a live press and its transparency in percent (pressing 90, armed
    // 50, decided 0); none otherwise.
    std::optional<Pt> ghost() const;
    std::optional<int> ghostOpacity() const;
    // A press is held: the press loop has to go on.
    bool pressLive() const;

    // The pointer events of the board: `point` is the board point under the pointer, none
    // off the board; `lagSeconds` the member's lag setting. A press while another pointer
    // is followed is ignored.
    void press(int pointerId, std::optional<Pt> point, double lagSeconds);
    void move(int pointerId, std::optional<Pt> point);
    void release(int pointerId);
    void cancel(int pointerId);
    // One step of the press loop.
    void tick();
    // Milliseconds since the press, 0 when the stopwatch is stopped.
    qint64 pressMs() const;

    // Plays one stone of the colour to play through the rules.
    void applyMove(int x, int y);
    void pass();
    void clear();
    void setFreePlace(bool on);
    void setPlaceColor(int colour);

private:
    void _dropPress();

    bool _kids;
    QList<int> _board;
    int _turn = 1;
    int _koPoint = -1;
    int _lastIndex = -1;
    int _capturesBlack = 0;
    int _capturesWhite = 0;
    InputMode _inputMode = InputMode::pen;
    std::optional<int> _pointerId;
    std::optional<MoveAttempt> _attempt;
    std::optional<qint64> _pressStartMs;
    QString _message;
    bool _freePlace = false;
    int _placeColor = 1;
};
