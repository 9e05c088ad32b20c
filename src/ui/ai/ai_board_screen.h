#pragma once

#include "ui/ai/ai_board_args.h"
#include "ui/ai/ai_board_screen_state.h"
#include "ui/frame/kv_page.h"

#include <QList>

#include <array>
#include <functional>

class AiBoardArea;
class KtButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The AI board (AI検討): the dark title bar with 終了, the board of the shown position with
// the AI's layer and the navigation bar under it, and the right panel: the box of the
// member's mode, the watched job, the message and the graph; the five tabs and the body
// of the selected one; the closing note. From 760 wide the panel is a 370-wide scrolling
// column beside the board; narrower, one scrolling column holds everything. The job flow
// and every choice live in the state; each change rebuilds the panel's parts from it.
class AiBoardScreen : public KvPage {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;
    static constexpr int kPanelWidth = 370;
    static constexpr int kTabs = 5;

    // A part of the panel built afresh from the state at every change.
    using Part = std::function<QWidget*(AiBoardScreen& page, QWidget* parent)>;

    explicit AiBoardScreen(AiBoardArgs args, QWidget* parent = nullptr);

    const AiBoardArgs& args() const { return _args; }
    AiBoardScreenState& state() { return *_state; }
    AiBoardArea* boardArea() const { return _boardArea; }
    bool wide() const { return _wide; }

    QString messageText() const;
    // The watched job's status line, empty while none is watched.
    QString statusLine() const;
    QString counterText() const;

protected:
    void onStart() override;
    void onClose() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _buildFrame();
    QWidget* _titleBar();
    QWidget* _navBar();
    QWidget* _rightPanel();
    void _placeBody();
    void _render();
    void _renderTabs();
    // Replaces what a holder shows by a fresh part (or nothing).
    void _refill(QVBoxLayout* holder, const Part& part);
    Pending<bool> _ask(const QString& text);

    AiBoardArgs _args;
    AiBoardScreenState* _state;
    bool _wide = true;
    AiBoardArea* _boardArea = nullptr;
    QWidget* _boardColumn = nullptr;
    QWidget* _panel = nullptr;
    // The body in the wide or the narrow layout.
    QWidget* _frame = nullptr;
    QLabel* _modeLine = nullptr;
    QLabel* _status = nullptr;
    QLabel* _message = nullptr;
    QVBoxLayout* _graphPlace = nullptr;
    QList<QPushButton*> _tabButtons;
    QVBoxLayout* _bodyPlace = nullptr;
    QLabel* _counter = nullptr;
    QPushButton* _whiteChip = nullptr;
    std::array<Part, kTabs> _bodies;
    Part _graph;
};
