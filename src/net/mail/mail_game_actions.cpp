// The board's actions that change the game: the start of the turn, moves, passes,
// resignation and arbitration, the pass notices and the think time frozen while a
// countdown is open.
#include "engine/go_rules.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_board_rules.h"
#include "net/mail/mail_eg_texts.h"
#include "net/mail/mail_game_screen_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPassNoticeMs = 3000;
const QString kSentPlain = u"着手を送信しました（相手の返し手が打てない形のため、通常の送信になりました）"_s;

bool actionHasPoint(const MailMove& move)
{
    // This asks whether both coordinates are present, not what they are: 0 counts as a point, and
    // the range is left to actionStoneAt.
    return move.x && move.y;
}

bool actionAnyPoint(const QList<MailMove>& events)
{
    return std::any_of(events.cbegin(), events.cend(), actionHasPoint);
}

// The flat index of an event's point when it lies on the board and holds a stone.
std::optional<int> actionStoneAt(const MailMove& move, const QList<int>& board, int size)
{
    // Presence is tested first because the later tests dereference both coordinates.
    if (!actionHasPoint(move) || *move.x < 0 || *move.y < 0 || *move.x >= size || *move.y >= size)
        return std::nullopt;
    // Rows lie one after another: on a 19-line board x = 3, y = 2 gives 3 + 19 * 2 = 41. The size
    // test that follows covers a board list shorter than size * size.
    const int index = *move.x + size * *move.y;
    if (index >= board.size() || board.at(index) == 0)
        return std::nullopt;
    return index;
}

}  // namespace

// The point is played locally first, which gives both the refusal text and the preview board, and
// then goes out through playIfHit. A committed answer leads to _committed; anything else, a
// failure included, keeps the move as pending. `busy` is raised once and must fall once on each
// path: here for an uncommitted move or a hidden screen, otherwise in _committed after the reload.
void MailGameScreenState::_decideMove(Pt point, int secondsAtPress, std::optional<qint64> pressMs)
{
    if (!_d.snapshot || !_args.client)
        return;
    const int seconds = _limitAtStart(secondsAtPress, pressMs);
    const go_rules::PlayResult played =
        go_rules::play(_d.board, _d.boardSize, point.x, point.y, _args.colour, _d.snapshot->ko);
    if (!played.ok) {
        _d.message = u"着手できません："_s + played.message.value_or(QString());
        _repaint();
        return;
    }
    const QList<int> preview = *played.board;
    const int previewKo = played.koPoint;
    ++_d.busy;
    _args.client->playIfHit(_args.gameId, _args.colour, point.x, point.y, seconds)
        .onDone(this, [this, point, seconds, preview, previewKo](const Outcome<MailHitCheckResult>& got) {
            if (!got.ok() || !got.value().committed) {
                --_d.busy;
                if (shown())
                    _keepPending(point, seconds, preview, previewKo);
                return;
            }
            if (!shown()) {
                --_d.busy;
                return;
            }
            _committed(got.value(), got.value().hit);
        });
}

// Holds a move that was not committed. _d.board stays as it is and the stone appears in
// previewBoard alone, with previewKo as the ko that follows from it. A pending move and a pending
// pass exclude each other, so the pass flag is cleared.
void MailGameScreenState::_keepPending(Pt point, int seconds, const QList<int>& preview, int previewKo)
{
    _d.pendingMove = point;
    _d.pendingPass = false;
    _d.pendingSeconds = seconds;
    _d.previewBoard = preview;
    _d.previewKo = previewKo;
    // Anticipated lines are replayed from the preview position (see _antBoard), so lines made for
    // an earlier pending move no longer apply.
    _dropLines();
    _d.lastMove = go_rules::idx(_d.boardSize, point.x, point.y);
    _think.stop();
    _d.notice.clear();
    _d.message.clear();
    _announcer.playMove();
    _repaint();
}

// Clears the anticipated lines in every form they take: attached, saved in slots, being entered
// and collected in the builder. `linesLoaded` has to fall with them, since _antEndPanel takes it
// as leave to close without a new check.
void MailGameScreenState::_dropLines()
{
    _d.pendingLines.reset();
    _d.antSlots = {};
    _d.currentLine.clear();
    _d.selectedIndex.reset();
    _builder.clear();
    _d.selectedSlot.reset();
    _d.linesLoaded = false;
}

// Removes what belonged to the move before it was committed: the pending move or pass, its preview
// and lines, and the think clock. A previewKo of -1 means no ko point.
void MailGameScreenState::_clearAfterCommit()
{
    _d.pendingMove.reset();
    _d.pendingPass = false;
    _d.previewBoard.clear();
    _d.previewKo = -1;
    _dropLines();
    _think.stop();
    _think.reset();
    _d.thinkGeneration.reset();
}

// Expects the caller to have raised `busy` and lowers it once the reload has ended, whether that
// worked or not. The pass notice and the last-move mark wait for the reload, because _markLastOf
// looks the stones up in _d.board.
void MailGameScreenState::_committed(const MailHitCheckResult& answer, bool hitNotice)
{
    _clearAfterCommit();
    _d.notice = hitNotice ? kHitNotice : QString();
    // The plain-sending text appears only when the answer holds neither a hit nor a result.
    _d.message = answer.hit || answer.result ? QString() : kSentPlain;
    _repaint();
    _refresh().onDone(this, [this, answer](const Outcome<bool>&) {
        // Lowered before the test for a hidden screen, so that leaving the board during the reload
        // does not keep the count up.
        --_d.busy;
        if (!shown())
            return;
        _noticePassIn(answer.events);
        _markLastOf(answer.events);
        if (actionAnyPoint(answer.events))
            _announcer.playMove();
        _repaint();
    });
}

// Walks from the newest event back and stops at the first whose stone still stands, skipping
// passes and captured stones. For a stone at index 41 followed by a pass, 41 is marked. With no
// such stone the old mark stays.
void MailGameScreenState::_markLastOf(const QList<MailMove>& events)
{
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (const std::optional<int> index = actionStoneAt(*it, _d.board, _d.boardSize)) {
            _d.lastMove = *index;
            return;
        }
    }
}

// Freezes the think time, asks, and runs `onYes` on a yes; a no or a failed dialog lifts the
// freeze. On a yes the freeze is still in force, so `onYes` can read it through _confirmSec322,
// and lifting it becomes the duty of what `onYes` starts. Without a dialog a default ConfirmResult
// serves as the answer.
void MailGameScreenState::_confirmed(const confirm_actions::ConfirmAsk& ask, std::function<void()> onYes)
{
    _confirmOpen322();
    const Pending<ConfirmResult> answer =
        _dialog ? _dialog(ask) : Pending<ConfirmResult>::resolved(ConfirmResult{});
    answer.onDone(this, [this, onYes = std::move(onYes)](const Outcome<ConfirmResult>& got) {
        if (!shown())
            return;
        if (!got.ok() || !got.value().yes) {
            _confirmRelease322();
            return;
        }
        onYes();
    });
}

void MailGameScreenState::_reportFailure(const Failure& failure)
{
    // Only the server's refusals are worded; a lost answer shows nothing.
    if (failure.kind == Failure::Kind::mailApi && shown()) {
        _d.message = failure.text;
        _repaint();
    }
}

// Two ways lead on from a yes. With no pass before it (passStreak below 1) the pass goes through
// passIfHit and may end up pending, as a move does; otherwise it is sent outright. Both raise
// `busy` and lift the think-time freeze when they end.
void MailGameScreenState::_doPass()
{
    if (!_args.client)
        return;
    _confirmed({10, u"着手パスになります。よろしいですか？"_s, true}, [this] {
        // Tested after the answer, because the game may have changed while the question was open.
        if (!_d.snapshot || _finished()) {
            _confirmRelease322();
            return;
        }
        // The frozen time counts if there is one, so the seconds spent in the dialog are not
        // charged; otherwise the clock is read now.
        const int seconds = _confirmSec322().value_or(_thinkSec());
        ++_d.busy;
        if (_d.snapshot->passStreak < 1) {
            _args.client->passIfHit(_args.gameId, _args.colour, seconds)
                .onDone(this, [this, seconds](const Outcome<MailHitCheckResult>& got) {
                    if (!got.ok() || !got.value().committed) {
                        --_d.busy;
                        _confirmRelease322();
                        if (!shown())
                            return;
                        // The pass is held like a move in _keepPending. Clearing pendingMove
                        // matters, since _antRootKo and _antBoard look at it before the pass.
                        _d.pendingPass = true;
                        _d.pendingMove.reset();
                        _d.pendingSeconds = seconds;
                        _d.pendingLines.reset();
                        _think.stop();
                        _d.notice.clear();
                        _d.message.clear();
                        _repaint();
                        return;
                    }
                    if (!shown()) {
                        --_d.busy;
                        _confirmRelease322();
                        return;
                    }
                    // Reset directly instead of through _confirmRelease322, as _committed repaints
                    // anyway.
                    _d.frozenThinkMs.reset();
                    // A pass is answered with a hit notice only when a stone answered it.
                    const MailHitCheckResult& answer = got.value();
                    _committed(answer, answer.hit && actionAnyPoint(answer.events));
                });
            return;
        }
        // The answer to the opponent's pass goes out at once.
        _args.client->pass(_args.gameId, _args.colour, seconds)
            .onDone(this, [this](const Outcome<MailPlayResult>& got) {
                // Runs at once on a failure but only after the reload on a success, so `busy` and
                // the freeze also cover the reload. It does not depend on the screen being shown.
                const auto finish = [this] {
                    --_d.busy;
                    _confirmRelease322();
                };
                if (!got.ok()) {
                    _reportFailure(got.failure());
                    finish();
                    return;
                }
                _think.stop();
                _think.reset();
                _d.thinkGeneration.reset();
                _refresh().onDone(this, [this, finish](const Outcome<bool>&) {
                    if (shown()) {
                        _d.notice.clear();
                        _d.message.clear();
                        _repaint();
                    }
                    finish();
                });
            });
    });
}

void MailGameScreenState::_doResign()
{
    // The sending step runs after the yes, so _confirmSec322 gives the time frozen when the
    // question opened, or none if the player could not act then.
    _sendConfirmed(
        {10, u"投了になります。よろしいですか？"_s, false},
        [this] { return _args.client->resign(_args.gameId, _args.colour, _confirmSec322()); },
        [this](const MailPlayResult& answer) {
            // The resignation text is set only when the answer carries no result.
            _d.message = answer.result ? QString() : mail_game_core::mailResignedText();
            // The guidance of a game in play ("…そのまま次の着手ができます。") no longer holds.
            _d.notice.clear();
        });
}

void MailGameScreenState::_doArbitration()
{
    const QString question = u"当対局が終了し、勝敗は審査役会の裁定になりますが、理由が認められない場合は負けまたはペナルティが課されます。よろしいですか？"_s;
    _sendConfirmed(
        {30, question, false},
        [this] { return _args.client->arbitrate(_args.gameId, _args.colour, _confirmSec322()); },
        [this](const MailPlayResult&) {
            _d.message.clear();
            _d.notice.clear();
        });
}

// The common course of resignation and arbitration: ask, send, reload, let `shownAfter` set the
// texts, lift the freeze. A failed sending skips the reload and is reported through
// _reportFailure. `send` is called only after a yes, and uses the client that is tested for here.
void MailGameScreenState::_sendConfirmed(const confirm_actions::ConfirmAsk& ask,
                                         std::function<Pending<MailPlayResult>()> send,
                                         std::function<void(const MailPlayResult&)> shownAfter)
{
    if (!_args.client)
        return;
    _confirmed(ask, [this, send = std::move(send), shownAfter = std::move(shownAfter)] {
        send().onDone(this, [this, shownAfter](const Outcome<MailPlayResult>& got) {
            if (!got.ok()) {
                _reportFailure(got.failure());
                _confirmRelease322();
                return;
            }
            // Copied because `got` is a reference to the callback's argument, while the inner
            // callback may run after this one has returned.
            const MailPlayResult answer = got.value();
            _refresh().onDone(this, [this, answer, shownAfter](const Outcome<bool>&) {
                if (shown()) {
                    shownAfter(answer);
                    _repaint();
                }
                _confirmRelease322();
            });
        });
    });
}

// Starts the turn: the service answers with the moves it reveals, the board is reloaded, and only
// then are the stones marked, the sound played and the message built.
void MailGameScreenState::_start()
{
    if (!_args.client)
        return;
    _args.client->start(_args.gameId, _args.colour).onDone(this, [this](const Outcome<QList<MailMove>>& got) {
        if (!got.ok()) {
            _reportFailure(got.failure());
            return;
        }
        const QList<MailMove> revealed = got.value();
        _refresh().onDone(this, [this, revealed](const Outcome<bool>&) {
            if (!shown())
                return;
            // Only moves whose stones the reloaded board holds are marked: an index from
            // the server is never used unchecked.
            int stones = 0;
            // Walking forwards lets a later stone overwrite an earlier one, so the mark ends on
            // the newest that still stands. `stones` leaves out passes and captured stones; it
            // decides on the sound and on which message is shown.
            for (const MailMove& move : revealed) {
                if (const std::optional<int> index = actionStoneAt(move, _d.board, _d.boardSize)) {
                    _d.lastMove = *index;
                    ++stones;
                }
            }
            if (stones > 0)
                _announcer.playMove();
            _noticePassIn(revealed);
            if (stones > 0) {
                // The counts in the text are taken from all revealed moves, not from `stones`:
                // three moves with one played automatically read "相手の着手を公開（3手・うち自動応手1手）。考慮時間開始。".
                const auto automatic = std::count_if(revealed.cbegin(), revealed.cend(),
                                                     [](const MailMove& move) { return move.autoPlayed; });
                QString text = u"相手の着手を公開（"_s + QString::number(revealed.size()) + u"手"_s;
                if (automatic > 0)
                    text += u"・うち自動応手"_s + QString::number(automatic) + u"手"_s;
                _d.message = text + u"）。考慮時間開始。"_s;
            } else {
                _d.message = u"開始しました"_s;
            }
            _repaint();
        });
    });
}

void MailGameScreenState::_noticePassIn(const QList<MailMove>& events)
{
    if (const std::optional<int> colour =
            mail_game_core::passNoticeColorOf(events, _args.colour, opponentColour()))
        _showPassNotice(colour);
}

// Shows the notice for kPassNoticeMs, for the opponent when no colour is given. The old timer is
// cancelled first, or it would hide the new notice too early. The think clock is synced after the
// colour is set, and again in _hidePassNotice after it is cleared, so that it sees the state as it
// then stands.
void MailGameScreenState::_showPassNotice(std::optional<int> colour)
{
    _passNoticeTimer.cancel();
    _d.passNoticeColour = colour.value_or(opponentColour());
    _d.notice.clear();
    _repaint();
    _syncThinkClock();
    _passNoticeTimer = Clock::current().singleShot(kPassNoticeMs, this, [this] { _hidePassNotice(); });
}

void MailGameScreenState::_hidePassNotice()
{
    _passNoticeTimer.cancel();
    _d.passNoticeColour.reset();
    _repaint();
    _syncThinkClock();
}

// Needs a snapshot, which it dereferences untested. `stopPassNoticeShown` keeps later calls from
// showing the notice again.
void MailGameScreenState::_syncStopPassNotice()
{
    // stop_pass_by names the side whose pass stopped play: the notice is for the
    // opponent's pass alone.
    const MailSnapshot& s = *_d.snapshot;
    if (_d.stopPassNoticeShown || !_negotiating() || s.stopPassBy != opponentColour() || !s.endgame
        || !mail_game_core::mailStopPassNoticeVisible(*s.endgame))
        return;
    _d.stopPassNoticeShown = true;
    _showPassNotice(opponentColour());
}

// Records the think time at the moment a question opens. A player who can act gets the elapsed
// time, or 0 when the clock is not running; otherwise nothing is frozen, and _confirmSec322 gives
// none.
void MailGameScreenState::_confirmOpen322()
{
    if (_canAct())
        _d.frozenThinkMs = _think.isRunning() ? std::max<qint64>(0, _think.elapsedMs()) : 0;
    else
        _d.frozenThinkMs.reset();
    _repaint();
}

std::optional<int> MailGameScreenState::_confirmSec322() const
{
    if (!_d.frozenThinkMs)
        return std::nullopt;
    // Whole seconds, rounded down: 12999 ms gives 12. A frozen 0 gives 0, which differs from none.
    return int(std::max<qint64>(0, *_d.frozenThinkMs) / 1000);
}

void MailGameScreenState::_confirmRelease322()
{
    // With nothing frozen this does nothing, so the various ways out of an action can call it
    // without asking first.
    if (!_d.frozenThinkMs)
        return;
    _d.frozenThinkMs.reset();
    _repaint();
}
