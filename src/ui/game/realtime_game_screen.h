#pragma once

#include "net/game/game_room_endgame.h"
#include "net/game/game_room_tools.h"
#include "ui/game/multi_board_control.h"
#include "util/ai/ai_live_321.h"
#include "util/async/pending.h"
#include "util/game/game_view_rules.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class GameCondsPanel;
class GameInfoPanel;
class GameRoom;
class GameRoomChat;
class GameRoomHandOffs;
class ObserverListPanel;
class GameRoomBoard;
class GameSession;
class KvAppBar;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// What a host hands the screen of one board, in the screen's order; kept unchanged for
// the screen's life. An absent callback leaves its button disabled.
struct RealtimeGameArgs {
    QString gameId;
    int color = 0;  // 1 black, 2 white, any other value an observer
    bool kids = false;
    QString roomName;
    GameSession* session = nullptr;  // owned by the host; outlives the screen
    std::optional<QString> opponentName;
    QString memberType;
    QString myName;
    std::function<void(const std::optional<QString>&)> onActivity;
    std::optional<MultiBoardControl> boardControl;
    std::function<void()> onLeave;
    std::function<void()> onLobby;
    bool autoOpenReview = false;
    bool compact = false;  // a cell of the spread view
    QString token;
    QString apiBase;  // empty: none
    // Ten more minutes of a lesson game; answers the service's map, or nothing.
    std::function<Pending<std::optional<Json>>()> onLessonExtend;
    std::function<void()> onBeforeReview;
};

// The screen of one real-time game, for a player or an observer: the title bar with the
// sound switch, and a body that puts the board on the left and a side column on the
// right (the panels, the progress strip, the message box, the reconnect bar, the tool
// strip and the chat), or, in a window narrower than 740, the board on top and one
// scrolling column under it. The game itself is the GameRoom it owns; the screen never
// owns the game's link.
//
// It repaints by parts: a new state repaints everything that changed; the clock's
// second repaints the clock cells and the progress cell only; the board repaints only
// when its position, marks, held stone, look or size change. Destroying the screen (or
// dispose()) ends the room: its timers, its press loop and its subscriptions.
class RealtimeGameScreen : public QWidget {
    Q_OBJECT
public:
    explicit RealtimeGameScreen(RealtimeGameArgs args, QWidget* parent = nullptr);
    ~RealtimeGameScreen() override;

    void dispose();
    bool shown() const;

    const RealtimeGameArgs& args() const { return _args; }
    GameRoom& room() const { return *_room; }
    GameRoomBoard* boardArea() const { return _board; }
    GameInfoPanel* infoPanel() const { return _info; }
    GameCondsPanel* condsPanel() const { return _conds; }
    ObserverListPanel* observerPanel() const { return _observers; }
    GameRoomChat* chatArea() const { return _chat; }
    GameRoomHandOffs& handOffs() const { return *_handOffs; }

    QString titleText() const;
    bool soundOn() const;
    // What the parts show now.
    QList<game_view_parts::GvMsgLine> messageLines() const { return _shownLines; }
    // The tool strip's buttons, with whether each is enabled.
    QList<QPair<QString, bool>> toolButtons() const { return _shownTools; }
    // The endgame controls shown now (empty when none).
    realtime_game_screen::EgControls negotiationControls() const { return _shownControls; }
    QWidget* negotiationSlot() const { return _negSlot; }
    QWidget* toolSlot() const { return _toolSlot; }
    QString progressText() const;
    bool verticalBody() const { return _vertical; }
    bool sideScrolls() const { return _scroll; }
    bool reconnectBarShown() const;
    int topTab() const { return _topTab; }
    bool chatOpen() const { return _chatOpen; }

    // The chat area notes the body height below which its log would get less than 120
    // pixels (0 for none); the side column scrolls for its sake below that height.
    void setChatNeedHeight(qreal need);
    qreal chatNeedHeight() const { return _chatNeedHeight; }
    // Selects a tab of the top panel (0 情報, 1 条件, 2 一覧).
    void selectTopTab(int tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _redraw(int parts);
    void _refreshBoard();
    void _refreshClocks();
    void _refreshFrame();
    void _arrange();
    void _orderColumn();
    void _applyScroll();

    realtime_game_screen::ToolStripInputs _toolInputs() const;
    void _rebuildTopPanel();
    void _rebuildProgressStrip();
    void _rebuildToolStrip();
    void _rebuildMessageBox();
    void _rebuildNegotiationTools();
    void _setSoundIcon();
    void _openSettings();
    void _mailSupport();
    std::function<void()> _toolAction(int action);
    void _noteChatRoom3492(qreal height);
    void _onDesignationChanged();
    void _refreshPanels();
    void _onReviewAsked(const QString& launch, const QString& phase, bool asInvitee);
    void _onAutoReview();
    // A watcher's live AI value of a message: none for "off" or an unreadable one.
    static std::optional<AiLive> _aiLiveOf(const Json& message);
    void _showAiLive(const std::optional<Json>& message);

    RealtimeGameArgs _args;
    std::unique_ptr<GameRoom> _room;
    // After the room: it goes first.
    std::unique_ptr<GameRoomHandOffs> _handOffs;
    bool _disposed = false;

    KvAppBar* _bar = nullptr;
    QToolButton* _sound = nullptr;
    QWidget* _body = nullptr;
    GameRoomBoard* _board = nullptr;
    QScrollArea* _sideScroll = nullptr;
    QWidget* _column = nullptr;
    QVBoxLayout* _columnLayout = nullptr;

    // The side column's places, in the wide order or the vertical one.
    QWidget* _topSlot = nullptr;
    QWidget* _progressSlot = nullptr;
    QWidget* _aiSlot = nullptr;
    QWidget* _messageSlot = nullptr;
    QWidget* _reconnectBar = nullptr;
    QLabel* _lessonWarn = nullptr;
    QWidget* _toolSlot = nullptr;
    QWidget* _negSlot = nullptr;
    GameRoomChat* _chat = nullptr;

    GameInfoPanel* _info = nullptr;
    GameCondsPanel* _conds = nullptr;
    ObserverListPanel* _observers = nullptr;
    QLabel* _timerBox = nullptr;
    QLabel* _moveBadge = nullptr;  // of the progress strip
    QWidget* _messageBox = nullptr;
    // The tool strip's buttons, the chat's two last, and what the tools do now.
    QList<QPushButton*> _toolButtons;
    QList<std::function<void()>> _toolActions;

    int _topTab = 0;
    bool _chatOpen = true;
    qreal _bodyHeight = 0;
    qreal _chatNeedHeight = 0;
    qreal _needSideWidth = 0;  // the side column's width when the chat's need was noted
    bool _vertical = false;
    bool _scroll = false;
    bool _arranged = false;
    std::optional<bool> _topHadState;
    int _topBuiltTab = -1;
    QString _progressKey;
    QList<QPair<QString, bool>> _shownTools;
    bool _toolsBuilt = false;
    QList<game_view_parts::GvMsgLine> _shownLines;
    int _shownBoxHeight = 0;
    realtime_game_screen::EgControls _shownControls;
    bool _shownOwnSide = true;
    bool _negBuilt = false;
};
