/*
 * Carries the board from start to dispose: it holds the close guard, drives the two timers,
 * answers questions about the game and builds the row handed back on leaving. The status questions
 * all rest on the last snapshot and are false before the first one arrives, so callers may
 * dereference the snapshot after a true answer. The timers repaint, count down and send beats to
 * the server, whose answers correct the local countdown.
 */
#include "net/mail/mail_game_screen_state.h"

#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_board_rules.h"
#include "net/mail/mail_game_core.h"
#include "util/close/close_guard_346.h"

using namespace Qt::StringLiterals;

const QString MailGameScreenState::kLoading = u"読み込み中…"_s;
const QString MailGameScreenState::kHitNotice =
    u"相手の想定図が的中し、返し手が即座に打たれました。引き続き貴方の手番です。そのまま次の着手ができます。"_s;
const QString MailGameScreenState::kChangedRow = u"この対局は状況が変わりました（送信箱の「未送信」の行をご確認ください）"_s;

namespace {

constexpr qint64 kMailSecondMs = 1000;
constexpr qint64 kMailTenthMs = 100;
// Both beat intervals count ticks of the one-second timer.
constexpr int kEgBeatEvery = 30;
constexpr int kLineBeatEvery = 10;

}  // namespace

MailGameScreenState::MailGameScreenState(MailGameArgs args, Dialog dialog, QObject* parent)
    : QObject(parent), _args(std::move(args)), _dialog(std::move(dialog))
{
}

MailGameScreenState::~MailGameScreenState()
{
    dispose();
}

void MailGameScreenState::start()
{
    if (_started)
        return;
    _started = true;
    // The state is read when the guard asks, not now. Work that would be lost gives a reason to
    // stay: a pending move or pass, the open editor, a line begun, or an endgame answer waiting to
    // be sent.
    CloseGuard::hold(this, [this]() -> std::optional<CloseReason> {
        const bool egWaiting = _negotiating() && _d.snapshot->egMailPending == _args.colour;
        if (_d.pendingMove || _d.pendingPass || _d.antEditing || !_d.currentLine.isEmpty() || egWaiting)
            return CloseReason::mailDraft;
        return std::nullopt;
    });
    _d.notice = _args.notice;
    if (!_d.notice.isEmpty())
        _announcer.playMove();
    _second = Clock::current().periodic(kMailSecondMs, this, [this] { _tick1s(); });
    _tenth = Clock::current().periodic(kMailTenthMs, this, [this] { _tick100(); });
    (void)_refresh();
}

void MailGameScreenState::dispose()
{
    // Does nothing before start() or the second time, so the destructor can call it after an
    // explicit dispose().
    if (!_started || _disposed)
        return;
    CloseGuard::release(this);
    _egStopClock();
    // From here shown() is false, which makes late answers and repaints fall through.
    _disposed = true;
    _second.cancel();
    _tenth.cancel();
    _announcer.cancelPending();
    _passNoticeTimer.cancel();
    _pressLoop.cancel();
}

void MailGameScreenState::_repaint()
{
    if (shown())
        emit changed();
}

bool MailGameScreenState::_playing() const
{
    return _d.snapshot && _d.snapshot->status == u"playing"_s;
}

bool MailGameScreenState::_finished() const
{
    return _d.snapshot && _d.snapshot->status == u"finished"_s;
}

bool MailGameScreenState::_negotiating() const
{
    return _d.snapshot && _d.snapshot->status == u"negotiation"_s;
}

bool MailGameScreenState::_myTurn() const
{
    return _playing() && _d.snapshot->turn == _args.colour;
}

bool MailGameScreenState::_needStart() const
{
    return _myTurn() && _d.snapshot->awaitingStart;
}

bool MailGameScreenState::_canAct() const
{
    return _myTurn() && !_needStart() && !_d.pendingMove && !_d.pendingPass && !_d.antEditing;
}

bool MailGameScreenState::_unlimited() const
{
    return _d.snapshot
           && mail_game_core::mailUnlimitedGame(_d.snapshot->clockBlack.main, _d.snapshot->clockWhite.main,
                                                _d.snapshot->timeMethod);
}

bool MailGameScreenState::_exitOn() const
{
    bool on = true;
    if (_negotiating() && _d.snapshot->endgame) {
        const MailEndgame& eg = *_d.snapshot->endgame;
        on = mail_game_core::mailExitEnabled(eg.calcPressed, _d.snapshot->egMailPending, eg.egState, _args.colour,
                                             eg.scene);
    }
    if (_playing()) {
        // In the member's own started turn the exit is off until a move or a pass is pending.
        // While the start is awaited, or in the opponent's turn, it is on.
        if (_myTurn() && !_d.snapshot->awaitingStart && !_d.pendingMove)
            return _d.pendingPass;
        return true;
    }
    return on;
}

bool MailGameScreenState::_backPopAllowed() const
{
    // Stricter than _exitOn: a pending move or pass switches the button on but the back step off,
    // because the row to hand back is built in _exitScreen.
    const bool egWaiting = _negotiating() && _d.snapshot->egMailPending == _args.colour;
    return _exitOn() && !_d.antEditing && !_d.pendingMove && !_d.pendingPass && !egWaiting;
}

QList<int> MailGameScreenState::boardFigure() const
{
    if (_d.antEditing)
        return _antBoard().board;
    if (_egBoardScene())
        return _egViewBoard();
    return _d.pendingMove ? _d.previewBoard : _d.board;
}

MailGameScreenState::Exit MailGameScreenState::_exitScreen()
{
    if (_d.antEditing) {
        _d.message = u"想定図の作成中です（パネルの[終了]で作成を終えてください）"_s;
        _repaint();
        return {};
    }
    // An endgame answer waiting for this colour is handed back as a row, and the server's endgame
    // clock is closed on the way out.
    if (_negotiating() && _d.snapshot->egMailPending == _args.colour) {
        _egStopClock();
        return {true, mail_game_core::mailEndgameSendDraft(_args.colour, _args.gameId, _args.opponentName)};
    }
    if (_d.pendingPass)
        return {true, mail_game_core::mailPassDraft(_d.pendingLines, _args.colour, _args.gameId, _args.opponentName,
                                                    _d.pendingSeconds)};
    // With neither a pass nor a move pending the board is left without a row.
    if (!_d.pendingMove)
        return {true, std::nullopt};
    MailMoveDraft row;
    row.gameId = _args.gameId;
    row.color = _args.colour;
    row.x = _d.pendingMove->x;
    row.y = _d.pendingMove->y;
    row.seconds = _d.pendingSeconds;
    row.anticipation = _d.pendingLines;
    row.opponent = _args.opponentName;
    return {true, row};
}

void MailGameScreenState::_tick100()
{
    if (!shown())
        return;
    _announceTick();
    const int seconds = _shownThinkSec();
    // Ten ticks fall in a second, so 12.3 s and 12.4 s both show 12 and stop here. The generation
    // is compared too, since a new turn may begin at the same second the last one showed.
    if (_d.shownSeconds == seconds && _d.shownGeneration == _d.thinkGeneration)
        return;
    _d.shownSeconds = seconds;
    _d.shownGeneration = _d.thinkGeneration;
    if (_think.isRunning() || _myTurn())
        _repaint();
    // Behind the test above, so it runs once per change of second or turn, while _announceTick
    // runs on every tick.
    _timeoutWatch();
}

void MailGameScreenState::_tick1s()
{
    if (!shown())
        return;
    if (_think.isRunning() || _myTurn())
        _repaint();
    // Counted down locally between answers and held at 0, never below.
    if (_negotiating() && _d.egRemaining && *_d.egRemaining > 0) {
        --*_d.egRemaining;
        _repaint();
    }
    ++_d.secondCounter;
    // The counter runs from start(), not from the negotiation: if that begins at 47, the first
    // beat comes at 60, 13 s later. _syncEndgame has already opened the clock by then.
    if (_negotiating() && _d.secondCounter % kEgBeatEvery == 0)
        _egBeat();
    // Sent in both sides' turns while the game is played, but not in an unlimited game.
    if (_playing() && !_unlimited() && _d.secondCounter % kLineBeatEvery == 0 && _args.client)
        (void)_args.client->beat(_args.gameId, _args.colour);
}

void MailGameScreenState::_egBeat()
{
    if (_unlimited() || !_args.client)
        return;
    _args.client->endgameOpen(_args.gameId, _args.colour).then(this, [this](const MailEgOpenResult& open) {
        if (!shown())
            return;
        // The server's value replaces the local countdown, so drift lasts no longer than until the
        // next answer.
        _d.egRemaining = open.remaining;
        _repaint();
    });
}

void MailGameScreenState::_egStopClock()
{
    // Sent without waiting for the answer, so it can also be called while the board is being
    // disposed.
    if (_negotiating() && _args.client)
        (void)_args.client->endgameClose(_args.gameId, _args.colour);
}
