#pragma once

#include <QWidget>

#include <functional>

class KtButton;
class QLabel;
class ReviewScreenState;

// The operations box of the study screen (`_opsTools`), three lines: the buttons that
// open the screen's functions (wrapping), the edit right with its status, the move
// counter and the moves among the reference diagrams, and the moves in the real game.
// It is built once and made to match the state on each render.
class ReviewOpsBox : public QWidget {
    Q_OBJECT
public:
    // `leave` asks the navigator to pop the screen (its own leave handling applies).
    ReviewOpsBox(ReviewScreenState& state, std::function<void()> leave, QWidget* parent = nullptr);

    void render();
    // Only the status box of the edit right.
    void renderCountdown();

private:
    ReviewScreenState& _state;
    std::function<void()> _leave;
    QList<KtButton*> _first;
    KtButton* _confirm = nullptr;
    KtButton* _rights = nullptr;
    QLabel* _status = nullptr;
    QLabel* _counter = nullptr;
    QList<KtButton*> _refNav;
    QList<KtButton*> _cursorNav;
    KtButton* _jissen = nullptr;
};
