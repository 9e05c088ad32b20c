// The board's think clock, the seconds each action reports, the voice cues and the
// time-out report.
#include "engine/move_attempt.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_screen_state.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kThinkGiveUpAfter = 10;
const QString kTimedOut = u"対局時間が超過しましたので、貴方様の時間切れ負けになりました。残念ですが、また頑張って下さい。"_s;
const QString kTimeoutGivenUp = u"時間切れをサーバへお知らせできませんでした。盤をいったん閉じて、開き直してください。"_s;

// The games and colours ("<game id>:<colour>") whose byo-yomi start was announced in this
// run, shared by every board.
QSet<QString>& thinkVoiceStartDone()
{
    static QSet<QString> done;
    return done;
}

}  // namespace

void MailGameScreenState::resetVoiceStartDone()
{
    thinkVoiceStartDone().clear();
}

QString MailGameScreenState::_voiceKey() const
{
    return QString::number(_args.gameId) + u':' + QString::number(_args.colour);
}

// Needs a loaded snapshot, so callers check for one first or rely on it being the member's turn. A
// colour other than 1 selects white's clock.
const MailClockSide& MailGameScreenState::_mySide() const
{
    return _args.colour == 1 ? _d.snapshot->clockBlack : _d.snapshot->clockWhite;
}

int MailGameScreenState::_allowance() const
{
    const MailClockSide& side = _mySide();
    return mail_game_core::mailMoveAllowance(side.main, side.periods, _d.snapshot->considerSec,
                                             _d.snapshot->extraSec, _d.snapshot->timeMethod);
}

// Stores the clock reading at the moment of the press. endPress() leaves pressMs in place, so
// _thinkSecAtDown() can still use it after the release.
void MailGameScreenState::notePress()
{
    _d.pressing = true;
    _d.pressMs = _think.elapsedMs();
}

void MailGameScreenState::endPress()
{
    _d.pressing = false;
}

int MailGameScreenState::_thinkSec() const
{
    return int(_think.elapsedMs() / 1000);
}

// The difference is negative when the clock was restarted after the press, which makes the stored
// reading void. With a confirmMs of 600, a press at 12000 ms counts up to 13100 ms.
bool MailGameScreenState::_holdOk(qint64 pressMs) const
{
    const qint64 since = _think.elapsedMs() - pressMs;
    return since >= 0 && since <= MemberParams::forRoom(_args.kids).confirmMs + 500;
}

bool MailGameScreenState::_holding() const
{
    return _d.pressing && _d.pressMs && _holdOk(*_d.pressMs);
}

// Charges the time at which the finger went down: pressed at 59900 ms and read at 60300 ms, this
// gives 59 and not 60. A stale press falls back to the running clock.
int MailGameScreenState::_thinkSecAtDown() const
{
    if (_d.pressMs && _holdOk(*_d.pressMs))
        return int(*_d.pressMs / 1000);
    return _thinkSec();
}

int MailGameScreenState::_limitAtStart(int seconds, std::optional<qint64> pressMs) const
{
    if (!pressMs || !_d.snapshot || _mySide().main < 0)
        return seconds;
    return mail_game_core::mailStartLimitSec(_allowance(), seconds, *pressMs);
}

// The first source that applies wins: the frozen time, a press still held, the seconds kept during
// a busy request, then the running clock. The kept seconds count only for the same
// thinkGeneration, so a figure from an earlier move is not shown for a new one.
int MailGameScreenState::_shownThinkSec() const
{
    if (_d.frozenThinkMs)
        return int(*_d.frozenThinkMs / 1000);
    if (_holding())
        return int(*_d.pressMs / 1000);
    if (_d.busy > 0 && _d.shownSeconds && _d.shownGeneration == _d.thinkGeneration)
        return *_d.shownSeconds;
    return _thinkSec();
}

void MailGameScreenState::_syncThinkClock()
{
    if (_d.passNoticeColour) {
        _think.stop();
        _d.thinkGeneration.reset();
    } else if (_myTurn() && !_d.snapshot->awaitingStart && !_d.pendingMove && !_d.pendingPass) {
        // The move count identifies the turn. Repeated calls within one turn return here and leave
        // the clock running, while clearing thinkGeneration in the other branches makes the next
        // turn start from zero.
        if (_d.thinkGeneration == _d.snapshot->moves)
            return;
        _d.thinkGeneration = _d.snapshot->moves;
        _think.reset();
        _think.start();
    } else {
        _think.stop();
        _d.thinkGeneration.reset();
        _d.frozenThinkMs.reset();
    }
}

std::optional<double> MailGameScreenState::_timeLeftNow(double elapsed) const
{
    if (!_d.snapshot || !_myTurn() || _d.snapshot->awaitingStart || _d.pendingMove || _d.pendingPass || _d.antEditing)
        return std::nullopt;
    const MailClockSide& side = _mySide();
    return mail_game_core::mailTimeLeft(_d.snapshot->considerSec, _d.snapshot->extraSec, side.main, side.periods,
                                        _d.snapshot->timeMethod, elapsed);
}

void MailGameScreenState::_announceTick()
{
    // Returns without touching the voice state, so after a press, a freeze or a request the cues
    // go on within the same turn.
    if (_d.pressing || _d.frozenThinkMs || _d.busy >= 1)
        return;
    std::optional<MailVoiceStep> step;
    if (_d.snapshot && _myTurn() && !_d.snapshot->awaitingStart && !_d.pendingMove && !_d.pendingPass
        && !_d.antEditing && _d.thinkGeneration && _think.isRunning()) {
        const MailClockSide& side = _mySide();
        step = mail_game_core::mailVoiceStep(_d.snapshot->considerSec, _thinkSec(), _d.snapshot->extraSec, side.main,
                                             side.periods, _d.snapshot->timeMethod);
    }
    const auto forget = [this] {
        _announcer.lastTimeLeft.reset();
        _announcer.lastByoyomi.reset();
        _announcer.resetThinkCount();
    };
    if (!step) {
        _announcer.cancelPending();
        _d.voiceTurn.reset();
        _d.voiceGeneration.reset();
        forget();
        return;
    }
    // A new turn drops cues still queued from the last one. The first field is true only while
    // this game and colour are not in the shared set, so a board opened again does not repeat the
    // byo-yomi start.
    if (!_d.voiceTurn || _d.voiceGeneration != _d.thinkGeneration) {
        _announcer.cancelPending();
        _d.voiceGeneration = _d.thinkGeneration;
        _d.voiceTurn = MailVoiceTurn{!thinkVoiceStartDone().contains(_voiceKey()), false, false, false};
        forget();
    }
    mail_game_core::mailVoiceTick(_announcer, *_d.voiceTurn, *step);
    if (_d.voiceTurn->startAnnounced)
        thinkVoiceStartDone().insert(_voiceKey());
}

void MailGameScreenState::_timeoutWatch()
{
    // timeoutInFlight allows one report at a time, and timeoutSettled ends reporting once the loss
    // is confirmed. A held press also delays the report, since a move may be about to be
    // confirmed.
    if (_d.timeoutInFlight || _d.timeoutSettled || _finished() || _d.busy >= 1 || _holding() || _d.frozenThinkMs
        || !_d.thinkGeneration || !_think.isRunning() || _d.thinkGeneration == _d.givenUpGeneration || !_args.client)
        return;
    const double elapsed = double(_think.elapsedMs()) / 1000.0;
    const std::optional<double> left = _timeLeftNow(elapsed);
    if (!left || *left > 0)
        return;
    _d.timeoutInFlight = true;
    // Kept by value because thinkGeneration may have changed by the time the reply arrives.
    const std::optional<int> generation = _d.thinkGeneration;
    // The clock is read a second time and may have moved on: 60.999 s followed by 61.001 s reports
    // 61.
    const int seconds = std::max(int(std::trunc(elapsed)), _thinkSec());
    _args.client->reportTimeout(_args.gameId, _args.colour, seconds)
        .onDone(this, [this, generation](const Outcome<MailPlayResult>& got) {
            if (got.ok()) {
                // Settled before the refresh starts, so the watch cannot report again while the
                // new snapshot loads. The result is copied out because the reply is only a
                // reference inside this callback.
                _d.timeoutSettled = true;
                _think.stop();
                _think.reset();
                _d.thinkGeneration.reset();
                const std::optional<Json> result = got.value().result;
                _refresh().onDone(this, [this, result](const Outcome<bool>&) {
                    _d.timeoutInFlight = false;
                    if (shown())
                        _timedOut(result);
                });
                return;
            }
            if (got.failure().kind != Failure::Kind::mailApi) {
                // No answer: the watch tries again at the next change of the shown seconds.
                _d.timeoutInFlight = false;
                return;
            }
            // A refusal may mean that the game is already over, so the state is fetched before
            // deciding. A finished game whose reason is "timeout" is treated like an accepted
            // report.
            _refresh().onDone(this, [this, generation](const Outcome<bool>&) {
                _d.timeoutInFlight = false;
                if (!shown())
                    return;
                const std::optional<Json>& result = _d.snapshot->result;
                const Json* reason = result ? kvjson::member(*result, "reason") : nullptr;
                if (_finished() && !_d.timeoutSettled && reason && *reason == "timeout") {
                    _d.timeoutSettled = true;
                    _think.stop();
                    _think.reset();
                    _d.thinkGeneration.reset();
                    _timedOut(result);
                } else if (!_finished() && ++_d.timeoutFailures >= kThinkGiveUpAfter) {
                    _d.givenUpGeneration = generation;
                    _d.timeoutFailures = 0;
                    _d.message = kTimeoutGivenUp;
                    _repaint();
                }
            });
        });
}

// Both ways of confirming the loss end here. The notice is cleared so that an older one does not
// stand beside the time-out message.
void MailGameScreenState::_timedOut(const std::optional<Json>& result)
{
    _announcer.announceResult(result);
    _d.notice.clear();
    _d.message = kTimedOut;
    _repaint();
}
