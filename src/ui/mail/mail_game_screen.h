#pragma once

#include "net/mail/mail_game_args.h"
#include "net/mail/mail_game_screen_state.h"
#include "net/mail/mail_move_draft.h"
#include "ui/frame/kv_page.h"

#include <QList>
#include <QString>

#include <memory>

class GameRoomBoard;
class MailGameCondPanel;
class MailGameInfoPanel;
class MailPassNotice;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The board on which a seated member plays one correspondence game. Its state and
// operations are MailGameScreenState's; the page shows them: the title bar with the voice
// switch and the reload button, the board with press-and-hold input and the pass notice
// over it, and the side panel (the information and condition tabs, the progress strip,
// the message box, the tool strip). In a window narrower than 740 the board stands on top
// and the panels scroll under it.
//
// Two places wait for the parts that mount into the page: the negotiation tools (shown
// while negotiating with an endgame record) and the anticipation panel (always shown when
// given). The board takes an overlay (GameRoomBoard::setOverlay) for the editor's numbers,
// and its presses reach the state's pointer handlers, which route them (see
// MailGameScreenState::Hooks).
class MailGameScreen : public KvPageOf<MailMoveDraft> {
    Q_OBJECT
public:
    explicit MailGameScreen(MailGameArgs args);
    ~MailGameScreen() override;

    MailGameScreenState& state() const { return *_state; }
    GameRoomBoard* board() const { return _board; }
    // Puts `tools` (owned by the page from now on; null for none) in its place.
    void setNegotiationTools(QWidget* tools);
    void setAnticipationPanel(QWidget* panel);
    // The board stands above the panels.
    bool vertical() const { return _vertical; }
    MailPassNotice* passNotice() const { return _passNotice; }
    MailGameInfoPanel* infoPanel() const { return _info; }
    MailGameCondPanel* condPanel() const { return _conds; }
    QString progressText() const;
    const QList<game_view_parts::GvMsgLine>& shownLines() const { return _shownLines; }
    void selectTopTab(int tab);

protected:
    void onStart() override;
    void onClose() override;
    bool allowsBack() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _render();
    void _renderBoard();
    void _renderClocks();
    void _rebuildTopPanel();
    void _rebuildProgressStrip();
    void _rebuildMessageBox();
    void _rebuildToolStrip();
    void _orderColumn();
    void _arrange();
    void _exit();
    void _openSettings();
    void _mailSupport();
    std::function<void()> _toolAction(const QString& label);

    std::unique_ptr<MailGameScreenState> _state;
    QToolButton* _voice = nullptr;
    QWidget* _body = nullptr;
    GameRoomBoard* _board = nullptr;
    MailPassNotice* _passNotice = nullptr;
    QScrollArea* _sideScroll = nullptr;
    QWidget* _column = nullptr;
    QVBoxLayout* _columnLayout = nullptr;
    QWidget* _topSlot = nullptr;
    QWidget* _progressSlot = nullptr;
    QWidget* _messageSlot = nullptr;
    QWidget* _negSlot = nullptr;
    QWidget* _toolSlot = nullptr;
    QWidget* _antSlot = nullptr;
    MailGameInfoPanel* _info = nullptr;
    MailGameCondPanel* _conds = nullptr;
    QLabel* _timerBox = nullptr;
    int _topTab = 0;
    int _topBuilt = -2;  // the tab built, -1 for the placeholder
    QString _progressKey;
    QList<game_view_parts::GvMsgLine> _shownLines;
    bool _messageBuilt = false;
    QList<MailGameScreenState::Tool> _shownTools;
    bool _exitShownOn = false;
    bool _toolsBuilt = false;
    bool _arranged = false;
    bool _vertical = false;
    bool _scroll = false;
    bool _closed = false;
};
