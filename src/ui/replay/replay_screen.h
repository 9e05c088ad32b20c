#pragma once

#include "ui/frame/kv_page.h"
#include "ui/replay/replay_screen_args.h"
#include "util/async/pending.h"

#include <QList>

#include <functional>
#include <memory>

class KtButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ReplayBoardArea;
class ReplayScreenState;

// The replay screen (再生画面) as a page: the title strip, the board view over the message
// line, and the right panel with its three tabs (情報, 条件, 再生), the tool rows and the
// comment box. From 740 wide the board stands beside a 340-wide panel; narrower, one
// scrolling column holds both. The widgets are made once and only their texts and states
// follow the state, so a step of the cursor costs a position and a repaint.
class ReplayScreen : public KvPage {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 740;
    static constexpr int kPanelWidth = 340;

    explicit ReplayScreen(ReplayScreenArgs args, QWidget* parent = nullptr);
    ~ReplayScreen() override;

    ReplayScreenState& state() { return *_state; }
    bool wide() const { return _wide; }
    ReplayBoardArea* boardArea() const { return _boardArea; }

protected:
    void onStart() override;
    void onClose() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _buildFrame();
    void _placeBody();
    void _render();
    QWidget* _rightPanel();
    QWidget* _rowsPanel(const QList<std::pair<QString, QString>>& rows);
    QWidget* _saiseiPanel();
    QWidget* _baseTools();
    QWidget* _feedBox();
    // A button of a row: each row keeps its buttons to enable them as the state says.
    KtButton* _btn(const QString& label, unsigned colour, std::function<void()> action);
    QCheckBox* _chk(const QString& label, std::function<void(bool)> changed);

    // The strip of trial moves and posting under the board (replay_trial_strip.cpp).
    QWidget* _trialStrip();
    void _renderTrial();
    Pending<std::optional<QString>> _askComment(const QString& title, const QString& text);

    void _openSakuzu();
    void _openAi();
    void _transferBoard();
    void _mailSupport();

    std::unique_ptr<ReplayScreenState> _state;
    bool _wide = true;
    // Wide: the board column beside the scrolling panel; narrow: one scrolling column.
    QWidget* _frame = nullptr;
    QWidget* _boardColumn = nullptr;
    ReplayBoardArea* _boardArea = nullptr;
    QLabel* _note = nullptr;
    QWidget* _panel = nullptr;
    QStackedWidget* _tabs = nullptr;
    QList<QPushButton*> _tabButtons;

    // The 再生 tab.
    QLabel* _cursorLabel = nullptr;
    KtButton* _autoButton = nullptr;
    QComboBox* _speedBox = nullptr;
    QLabel* _refCounts = nullptr;
    QLabel* _refCode = nullptr;
    QLabel* _figureMoves = nullptr;
    QList<KtButton*> _figureRow;
    QCheckBox* _stopAtRef = nullptr;
    QCheckBox* _stopAtComment = nullptr;
    QCheckBox* _includeRefs = nullptr;
    QCheckBox* _refFromStart = nullptr;

    // The tools and the comment box.
    QCheckBox* _whiteViewBox = nullptr;
    QCheckBox* _numbersBox = nullptr;
    QLabel* _badge = nullptr;
    KtButton* _aiButton = nullptr;
    QLabel* _feed = nullptr;

    // The trial strip.
    KtButton* _trialToggle = nullptr;
    QLabel* _turnLabel = nullptr;
    QComboBox* _turnBox = nullptr;
    KtButton* _passButton = nullptr;
    KtButton* _undoButton = nullptr;
    KtButton* _postFigure = nullptr;
    KtButton* _postCommentButton = nullptr;
    QLineEdit* _textField = nullptr;
};
