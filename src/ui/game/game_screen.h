#pragma once

#include "engine/practice_board.h"
#include "ui/frame/kv_page.h"
#include "util/async/clock.h"

class QLabel;
class QPushButton;
class QWidget;

// The kinds of game a board screen serves; the practice board is opened as a real-time
// board.
enum class GameMode { realtime };

// The practice board page "着手練習（練習碁盤）": a local 9×9 board (PracticeBoard) with
// the pen input of the game room, its turn and captures above it, free placement, pass
// and clear below it. A window close while it is open closes the page instead, as does
// its "戻る" button.
class GameScreen : public KvPage {
    Q_OBJECT
public:
    // The board is always 9×9; it reads only the kids flag.
    GameScreen(GameMode mode, int size, bool kids, QWidget* parent = nullptr);
    ~GameScreen() override;

    GameMode mode() const { return _mode; }
    const PracticeBoard& board() const { return _board; }
    QWidget* boardView() const { return _view; }
    // The board's square inside the board view.
    QRectF boardSquare() const;
    QPushButton* backButton() const { return _back; }
    QPushButton* passButton() const { return _pass; }
    QPushButton* clearButton() const { return _clear; }
    QPushButton* freePlaceChip() const { return _freeChip; }
    QPushButton* colourChip(int colour) const { return colour == 2 ? _whiteChip : _blackChip; }
    QString statusText() const;
    QString messageText() const;

    // The board view's pointer events (the view calls them).
    void pointerDown(int pointer, QPointF position);
    void pointerMove(int pointer, QPointF position);
    void pointerUp(int pointer);
    void pointerCancel(int pointer);

protected:
    void onStart() override;
    void onClose() override;

private:
    void _pressLoop();
    void _show();

    GameMode _mode;
    PracticeBoard _board;
    Timer _loop;
    QWidget* _view = nullptr;
    QLabel* _status = nullptr;
    QLabel* _message = nullptr;
    QWidget* _colourRow = nullptr;
    QPushButton* _back = nullptr;
    QPushButton* _pass = nullptr;
    QPushButton* _clear = nullptr;
    QPushButton* _freeChip = nullptr;
    QPushButton* _blackChip = nullptr;
    QPushButton* _whiteChip = nullptr;
};
