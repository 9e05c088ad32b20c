#pragma once

#include "engine/board_point.h"
#include "engine/move_attempt.h"
#include "net/game/game_room_rules.h"
#include "net/mail/anticipation_builder.h"
#include "net/mail/mail_ant_rules.h"
#include "net/mail/mail_clock.h"
#include "net/mail/mail_game_args.h"
#include "net/mail/mail_game_replies.h"
#include "net/mail/mail_lines.h"
#include "net/mail/mail_move.h"
#include "net/mail/mail_move_draft.h"
#include "net/game/game_room_endgame.h"
#include "net/mail/mail_snapshot.h"
#include "net/sound/announce_service.h"
#include "util/async/clock.h"
#include "util/async/pending.h"
#include "util/async/stopwatch.h"
#include "util/game/confirm_actions.h"
#include "util/game/game_view_rules.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The board of one correspondence game in which the member holds a seat, apart from its
// page: it loads and reloads the game, starts the turn, tries moves and passes as
// conditional ones and keeps what did not take effect, resigns or asks for arbitration
// after a countdown, runs the think clock with its voice cues and the time-out report,
// the line and endgame beats, and decides what the board hands back when it is left.
//
// start() holds the close guard, shows the notice and starts the 1 s and 100 ms timers
// and the first reload; dispose() (or destruction) releases the guard, closes the endgame
// clock and cancels every timer. Answers that arrive after dispose() change nothing.
// The page listens to changed() and repaints.
class MailGameScreenState : public QObject {
    Q_OBJECT
public:
    // The countdown dialog of the confirmations; a failure counts as no.
    using Dialog = std::function<Pending<ConfirmResult>(const confirm_actions::ConfirmAsk& ask)>;

    static const QString kLoading;
    static const QString kHitNotice;
    static const QString kChangedRow;

    // What [終了] does: stay, or leave with a row for the mail room or with nothing.
    struct Exit {
        bool leave = false;
        std::optional<MailMoveDraft> row;
    };

    // Everything the board knows and shows; other parts read it, the operations write it.
    struct Data {
        std::optional<MailSnapshot> snapshot;
        int boardSize = 9;
        QList<int> board = QList<int>(81, 0);
        QMap<int, QString> rankLabels;
        QString message = kLoading;
        QString notice;
        std::optional<Pt> pendingMove;
        bool pendingPass = false;
        int pendingSeconds = 0;
        std::optional<MailLines> pendingLines;  // never empty
        QList<int> previewBoard;
        int previewKo = -1;
        int lastMove = -1;
        // The anticipation editor's state.
        bool antEditing = false;
        QList<Pt> currentLine;
        std::optional<int> selectedIndex;
        AntSlotMap antSlots;
        std::optional<int> selectedSlot;
        bool linesLoaded = false;
        bool rowRestored = false;
        int busy = 0;  // move and pass requests in flight
        // The think clock of the member's turn: generation is the move count it started at.
        std::optional<int> thinkGeneration;
        std::optional<qint64> frozenThinkMs;  // while a confirmation is open
        std::optional<qint64> pressMs;        // the think clock at the last press on the board
        bool pressing = false;                // a press on the board is in progress
        std::optional<int> shownSeconds;      // the cache of the shown think seconds
        std::optional<int> shownGeneration;
        // The time-out report.
        bool timeoutInFlight = false;
        bool timeoutSettled = false;
        int timeoutFailures = 0;
        std::optional<int> givenUpGeneration;
        std::optional<MailVoiceTurn> voiceTurn;
        std::optional<int> voiceGeneration;
        std::optional<int> passNoticeColour;
        bool stopPassNoticeShown = false;
        bool ownSide = true;
        std::optional<int> egRemaining;
        QString egWindowKey;
        bool lineDropShown = false;
        std::optional<int> lastLineDrop;
        qint64 secondCounter = 0;
    };

    MailGameScreenState(MailGameArgs args, Dialog dialog, QObject* parent = nullptr);
    ~MailGameScreenState() override;

    void start();
    void dispose();
    // Started and not disposed: every answer tests this before it touches the board.
    bool shown() const { return _started && !_disposed; }

    const MailGameArgs& args() const { return _args; }
    const Data& data() const { return _d; }
    AnnounceService& announcer() { return _announcer; }
    const Stopwatch& thinkClock() const { return _think; }
    bool passNoticeTimerRunning() const { return _passNoticeTimer.isActive(); }
    int opponentColour() const { return _args.colour == 1 ? 2 : 1; }

    // The game as the last snapshot describes it.
    bool _playing() const;
    bool _finished() const;
    bool _negotiating() const;
    bool _myTurn() const;
    bool _needStart() const;
    bool _canAct() const;
    bool _unlimited() const;
    bool _exitOn() const;
    bool _backPopAllowed() const;
    // The position shown: the editor's board while it is open, the endgame's figure while
    // the endgame board scene holds, else the board after the pending move, else the board.
    QList<int> boardFigure() const;

    // Reloads the game; true once a snapshot was taken. Reloads are not serialised.
    Pending<bool> _refresh();
    // What a snapshot answer does before the endgame sync: the board, the think clock,
    // the stop-pass notice, the auto-save and the queued row; false, and nothing taken,
    // for a snapshot whose board cannot be drawn.
    bool _takeSnapshot(const MailSnapshot& snapshot);
    // The [終了] button.
    Exit _exitScreen();

    // The member's actions.
    void _decideMove(Pt point, int secondsAtPress, std::optional<qint64> pressMs);
    void _doPass();
    void _doResign();
    void _doArbitration();
    void _start();
    void _showPassNotice(std::optional<int> colour);
    void _hidePassNotice();
    void _confirmOpen322();
    void _confirmRelease322();
    std::optional<int> _confirmSec322() const;

    // A press on the board begins (at the think clock's reading now) and ends.
    void notePress();
    void endPress();

    // The board's presses. One pointer is followed from its press to its release or
    // cancel; `secondary` is a mouse press with its secondary button. While negotiating
    // a press goes to the endgame's tap, while the anticipation editor is open to the
    // editor's, else it starts a press-and-hold move (the 16 ms tick loop on the clock).
    static constexpr qint64 kPressLoopMs = 16;
    void pointerDown(int pointer, std::optional<Pt> point, bool secondary = false);
    void pointerMove(int pointer, std::optional<Pt> point);
    void pointerUp(int pointer);
    void pointerCancel(int pointer);
    // Whether a press may start a move; else the reason goes to the message line.
    bool _guardMoveInput();
    std::optional<int> pointerId() const { return _pointerId; }
    const std::optional<MoveAttempt>& attempt() const { return _attempt; }
    bool tickLoopRunning() const { return _pressLoop.isActive(); }
    // What the endgame negotiation and the anticipation editor add to the board: each
    // takes the presses while it is active, gives the position shown with its marks, and
    // the endgame its lines of the message box.
    struct Hooks {
        std::function<void(Pt point, bool secondary)> negTap;
        std::function<void(Pt point)> antTap;
        // The endgame view board with its dead, inserted and seki sets, while it shows.
        std::function<std::optional<realtime_game_screen::BoardView>()> endgameView;
        // The editor's board while it is open.
        std::function<QList<int>()> antBoard;
        // The endgame's lines of the message box, while negotiating.
        std::function<QList<game_view_parts::GvMsgLine>()> endgameLines;
    };
    // Each part sets its own members; an empty member leaves that part out.
    Hooks& hooks() { return _hooks; }

    // What the board shows: the figure with its last-move mark and endgame sets, the
    // stone under the press (90 % transparent pressing, 50 % armed) and the board view.
    realtime_game_screen::BoardView boardView() const;
    std::optional<Pt> ghost() const;
    std::optional<int> ghostOpacity() const;
    int _markerIndex() const;
    // The image board: 19 lines, the setting on, the editor closed.
    bool _beauty() const;

    // The side panel's texts.
    QList<game_view_parts::GvMsgLine> messageLines() const;
    QString _progressTimer() const;
    std::optional<int> _liveElapsed(int colour) const;
    QString _nameFor(int colour) const;
    // The tool strip's buttons on the left of 終了, by what the game allows now.
    struct Tool {
        QString label;
        bool enabled = false;
        friend bool operator==(const Tool&, const Tool&) = default;
    };
    QList<Tool> _toolStrip() const;

    // The think clock and the seconds reported with each action.
    int _thinkSec() const;
    int _thinkSecAtDown() const;
    int _shownThinkSec() const;
    bool _holdOk(qint64 pressMs) const;
    bool _holding() const;
    int _limitAtStart(int seconds, std::optional<qint64> pressMs) const;
    void _syncThinkClock();
    std::optional<double> _timeLeftNow(double elapsed) const;

    // The endgame clock: the beat and its close on the server.
    void _egBeat();
    void _egStopClock();

    // The games and colours whose byo-yomi start was announced in this run; tests start over.
    static void resetVoiceStartDone();

    // The anticipation editor (mail_game_ant.cpp). Its dialogs go through `ask`, which
    // answers the index of the button chosen; a tap outside, a failure or no dialog
    // counts as the first button.
    struct AntAsk {
        QString title;
        QString text;
        QStringList buttons;
        bool warn = false;  // the text in dark red, bold
        friend bool operator==(const AntAsk&, const AntAsk&) = default;
    };
    using Ask = std::function<Pending<int>(const AntAsk& ask)>;
    void setAsk(Ask ask) { _ask = std::move(ask); }
    // The position of the editor: the board after the pending move and the current line,
    // and the ko point after the line.
    struct AntBoard {
        QList<int> board;
        int ko = -1;
    };
    AntBoard _antBoard() const;
    int _antRootKo() const;
    int _koNow() const;
    // 想定図作成 may be pressed.
    bool _antOpenEnabled() const;
    void _openAntMode();
    void _antTap(Pt point);
    void _antPass();
    void _antUndo();
    void _antPassTap(int index);
    void _antVariationBtn();
    void _antSave();
    void _loadSlot(int number);
    void _antErase();
    // Completes once the end step has run to its end or stopped (the editor open).
    Pending<std::monostate> _antEndPanel();
    // What the check gave: the lines collected, the service's refusal, or no answer.
    enum class AntCheck { collected, refused, noAnswer, nothing };
    Pending<AntCheck> _loadAndCheck();

    // The endgame negotiation (mail_game_endgame.cpp).
    bool _calcView() const;
    bool _egCorrecting() const;
    bool _egAssentPending() const;
    bool _egProposalView() const;
    bool _egSettledView() const;
    bool _egBoardScene() const;
    bool _egMyScene() const;
    QList<int> _egViewBoard() const;
    QSet<int> _egViewDead() const;
    QSet<int> _egViewSeki() const;
    QSet<int> _egViewInserted() const;
    // The controls of the present step; empty while not negotiating.
    realtime_game_screen::EgControls _negotiationControls() const;
    // The side chips: own (自分方) or the other side (相手方, only where allowed).
    void _setSideMode(bool own);
    void _negTap(Pt point, bool secondary);
    void _egButton(realtime_game_screen::EgAction action);
    // One POST of the action, then a reload; completes when both are done.
    Pending<std::monostate> _egAct(const QString& action, std::optional<int> x = std::nullopt,
                                   std::optional<int> y = std::nullopt, std::optional<bool> own = std::nullopt);
    // The endgame's lines of the message box, in their order.
    QList<game_view_parts::GvMsgLine> _egMsgLines() const;

signals:
    void changed();
    // Only the board changed (a press held, slid or ended without a message).
    void boardChanged();

private:
    void _repaint();
    void _penDown(std::optional<Pt> point);
    void _tickLoop();
    void _onMoveDrag(std::optional<Pt> point);
    void _onUp();
    void _dropAttempt();
    qint64 _now() const { return _inputClock.elapsedMs(); }
    void _tick100();
    void _tick1s();
    bool _applySnapshot(const MailSnapshot& snapshot);
    Pending<std::monostate> _syncEndgame();
    void _restoreDraft();
    // Forgets the answer lines drafted for the pending move, and the editor's place in them.
    void _dropLines();
    void _clearAfterCommit();
    // A conditional move or pass took effect: everything cleared, reloaded, its events shown.
    void _committed(const MailHitCheckResult& answer, bool hitNotice);
    // Resignation and arbitration: the countdown, the call with the frozen seconds, the
    // reload, then the lines.
    void _sendConfirmed(const confirm_actions::ConfirmAsk& ask, std::function<Pending<MailPlayResult>()> send,
                        std::function<void(const MailPlayResult&)> shownAfter);
    void _markLastOf(const QList<MailMove>& events);
    void _noticePassIn(const QList<MailMove>& events);
    void _syncStopPassNotice();
    void _keepPending(Pt point, int seconds, const QList<int>& preview, int previewKo);
    void _confirmed(const confirm_actions::ConfirmAsk& ask, std::function<void()> onYes);
    void _reportFailure(const Failure& failure);
    void _announceTick();
    void _timeoutWatch();
    void _timedOut(const std::optional<Json>& result);
    int _allowance() const;
    const MailClockSide& _mySide() const;
    QString _voiceKey() const;

    void _antSay(const QString& text);
    Pending<int> _antAsk(const AntAsk& ask);
    void _antCutAt(int index);
    void _antClose();

    MailGameArgs _args;
    Dialog _dialog;
    Ask _ask;
    Data _d;
    AnticipationBuilder _builder;
    Stopwatch _think;
    AnnounceService _announcer;
    bool _started = false;
    bool _disposed = false;
    Timer _second;
    Timer _tenth;
    Timer _passNoticeTimer;
    // The press in progress.
    Hooks _hooks;
    std::optional<int> _pointerId;
    std::optional<MoveAttempt> _attempt;
    Stopwatch _inputClock;
    Timer _pressLoop;
};
