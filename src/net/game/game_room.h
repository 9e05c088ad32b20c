#pragma once

#include "engine/board_point.h"
#include "engine/input_mode.h"
#include "engine/move_attempt.h"
#include "net/community/kv_community_client.h"
#include "net/game/game_confirmations.h"
#include "net/game/game_panel_rows.h"
#include "net/game/game_room_endgame.h"
#include "net/game/game_room_rules.h"
#include "net/game/game_room_state.h"
#include "util/async/clock.h"
#include "util/game/game_view_rules.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class GameSession;
class RealtimeClient;

// One real-time board as the member plays or watches it, apart from its screen: it
// follows the game session and its link, keeps the room's state, turns presses on the
// board into moves through the press-and-hold guard, holds the member's clock while a
// stone is held down, and runs the room's timers. It never owns the link: the session
// (and its host) do.
//
// start() subscribes to the streams, sets the session's three clock hooks and starts the
// 100 ms timer; dispose() (or destruction) cancels every timer and subscription, clears
// the hooks and releases a clock hold still standing. Nothing runs after it.
//
// The screen listens to changed() and repaints only the parts named: the board when what
// it shows may have changed, the clocks on the clock's second, the rest on events.
class GameRoom : public QObject, public GameRoomState {
    Q_OBJECT
public:
    enum Part : int { boardPart = 1, clockPart = 2, framePart = 4, chatPart = 8, allParts = 15 };

    static constexpr qint64 kTickMs = 100;
    static constexpr qint64 kPressLoopMs = 16;
    // The guard's confirmation limit plus half a second.
    static constexpr qint64 kHoldCapMs = 3500;

    struct Args {
        bool kids = false;
        QString myName;
        std::optional<QString> opponentName;
        bool autoOpenReview = false;
        QString token;
        QString apiBase;  // empty: none
        // The countdown dialog of the confirmations (none answers no at once).
        GameConfirmations::Dialog confirmDialog;
        // Ten more minutes of a lesson game: the service's answer, or nothing.
        std::function<Pending<std::optional<Json>>()> lessonExtend;
    };

    GameRoom(GameSession& session, Args args, QObject* parent = nullptr);
    ~GameRoom() override;

    void start();
    void dispose();
    // Started and not disposed: handlers that run late test this first.
    bool shown() const { return _started && !_disposed; }

    GameSession& session() const { return _session; }
    RealtimeClient& client() const { return *_client; }
    const Args& args() const { return _args; }

    // Board input, with the point the board's hit test found (none off the board). A
    // pointer is followed from its press to its release or cancel; `secondary` is a mouse
    // press with its secondary button.
    void pointerDown(int pointer, std::optional<Pt> point, bool secondary = false);
    void pointerMove(int pointer, std::optional<Pt> point);
    void pointerUp(int pointer);
    void pointerCancel(int pointer);

    // The reconnect bar's "再接続".
    void retryLine();

    // What the board shows now, with the stone held down.
    realtime_game_screen::BoardView boardView() const;
    // The held stone: its point and its transparency in percent (90 pressing, 50 armed,
    // 0 decided), while a press is live outside the endgame.
    std::optional<Pt> ghost() const;
    std::optional<int> ghostOpacity() const;
    // A stone is held down on the member's turn, at most the hold cap since the press.
    bool holdingNow() const;
    const std::optional<MoveAttempt>& attempt() const { return _attempt; }
    std::optional<int> pointerId() const { return _pointerId; }
    bool holdSent() const { return _holdSent; }
    std::optional<qint64> pressAt() const { return _pressAt; }
    qint64 thinkMsAtPress() const { return _thinkMsAtPress; }
    InputMode inputMode() const { return _inputMode; }
    bool pressLoopRunning() const { return _pressLoop.isActive(); }
    bool tickerRunning() const { return _ticker.isActive(); }
    bool countdownRunning() const { return _egTimer.isActive(); }

    QString progressTimer() const;
    SideInfo sideInfoOf(int colour) const;
    QString clockKey() const { return _clockKey; }
    QString egWindowKeyShown() const { return _egWindowKey; }
    // The session's chat log: its lines are kept once.
    const QList<Json>& chatMessages() const;
    // How many lines have left the front of that list: a line's number, which stays with
    // it while it is kept, is this plus its index.
    qint64 chatDropped() const;
    // Empties the chat here and in the session, so that a room opened later for this game
    // starts empty too.
    void clearChat();
    // The observers picked for designated chat, and whether designated chat is chosen.
    GameChatDesignation& designation() { return _designation; }
    const GameChatDesignation& designation() const { return _designation; }
    // An observer may always pick partners; a player once the game is finished.
    bool canDesignate() const;
    const std::optional<KvCommunityForm>& communityForm() const { return _cmForm; }

    // The confirmed actions (resign, pass, arbitration, the no-result offer, the lesson
    // extension) and the no-result flow.
    GameConfirmations& confirmations() const { return *_confirms; }
    // The confirmations call this when the last one closes: a study invitation held
    // meanwhile is handled now.
    void confirmationsClosed();

    // The endgame controls of a player while the game negotiates (empty otherwise), what
    // their buttons do, and the side chosen with the chips (自分方 true).
    realtime_game_screen::EgControls egControls() const;
    void egAction(realtime_game_screen::EgAction action);
    void setOwnSide(bool own);
    // The count on the table is the member's; the member may see the count or proposal.
    bool egCalcMine() const;
    bool egResultVisible() const;

    // The lines of the message box now.
    QList<game_view_parts::GvMsgLine> messageLines() const;
    // A study opened from this room is open; invitations wait until it closes.
    void setReviewOpen(bool open) { _reviewOpen = open; }
    bool reviewOpen() const { return _reviewOpen; }

signals:
    void changed(int parts);
    // A passing notice of the room for `ms` milliseconds.
    void notice(const QString& text, qint64 ms);
    // A study invitation asks to open the study screen: `launch` is the launch's name
    // ("observe", "postgameObserve", "postgameOpp"), `phase` the invitation's.
    void reviewAsked(const QString& launch, const QString& phase, bool asInvitee);
    // The observer host's study opens once, right after the first frame.
    void autoReviewDue();

private:
    void _askCommunity();
    template <class Sender, class Signal, class Handler>
    void _subscribe(const Sender* sender, Signal signal, Handler handler);
    void _setHooks();
    void _clearHooks();

    void _onState(const GameState& state);
    QString _handleNoResult(const GameState& state);
    void _onError(const QString& text);
    void _onChat(const Json& line);
    void _onInfo(const QString& text);
    void _onStatus(const QString& status);
    void _onMoveEvent(const Json& event);
    void _onReviewInvite(const Json& invite);
    void _scheduleAutoReview();
    // The endgame countdown of `state`; a window it opens is counted from `openedAt`.
    void _syncCountdown(const GameState& state, qint64 openedAt);
    void _onTick();
    void _syncHoldOff();

    void _setupTap(std::optional<Pt> point);
    void _negTap(std::optional<Pt> point, bool secondary);
    void _penDown(std::optional<Pt> point);
    void _sendHoldOn();
    void _tickLoop();
    void _onMoveDrag(std::optional<Pt> point);
    void _onUp();
    void _endPress();
    qint64 _now() const;

    GameSession& _session;
    RealtimeClient* _client;
    Args _args;
    GameConfirmations* _confirms;
    bool _started = false;
    bool _disposed = false;
    std::vector<QMetaObject::Connection> _subscriptions;

    GameChatDesignation _designation;
    std::optional<KvCommunityForm> _cmForm;
    KvCommunityClient* _community = nullptr;
    bool _autoReviewDone = false;
    bool _reviewOpen = false;
    std::optional<Json> _pendingInvite;

    Timer _ticker;
    QString _clockKey;
    Timer _egTimer;
    QString _egWindowKey;

    // The press in progress.
    InputMode _inputMode = InputMode::pen;
    std::optional<int> _pointerId;
    std::optional<MoveAttempt> _attempt;
    qint64 _pressWatchStart = 0;
    std::optional<qint64> _pressAt;
    qint64 _thinkMsAtPress = 0;
    bool _holdSent = false;
    Timer _pressLoop;
};
