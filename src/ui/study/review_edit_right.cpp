/*
 * Takes, extends, gives back and expires the member's edit right, and answers what the buttons for
 * it show. Each step forks on _client: without one, _perm is asked directly and a timer mirrors
 * its remaining time; with one, the request goes to the client. _confirm and _release both end
 * through _giveBack, which commits an open trial line before letting the right go, and they differ
 * in whether the auto menu may open. On the diagram page, acquiring and touching do nothing.
 */
#include "ui/study/review_screen_state.h"

#include "net/study/study_bounds.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// One member edits at a time. In a room the room's signals are the authority and the
// countdown only anticipates them; without a room the local lease answers like the room.

namespace {

const QString kDefaultTool = u"p12"_s;

}  // namespace

void ReviewScreenState::_restartCountdown(std::function<void()> tick)
{
    // Assigning cancels the countdown before: one at a time.
    _permTimer = Clock::current().periodic(1000, this, std::move(tick));
}

void ReviewScreenState::_onLocalTick()
{
    if (_gone())
        return;
    // The lease is read anew instead of being counted down here, so whatever a touch did to it
    // shows by the next tick.
    _remaining = _perm.remaining();
    // A right given back through _giveBack cancels this timer, so a free signal here means the
    // lease ended by itself. The notice is set first because _onPermExpired calls _changed().
    if (_perm.signal() == u"free") {
        _permTimer.cancel();
        _notice = u"操作権限が解除されました"_s;
        _onPermExpired();
        return;
    }
    _ticked();
}

void ReviewScreenState::_onRoomTick()
{
    if (_gone())
        return;
    // The count is stepped locally: 1 becomes 0 and expires on the same tick.
    if (_remaining > 0)
        --_remaining;
    if (_remaining <= 0) {
        _onPermExpired();
        return;
    }
    _ticked();
}

void ReviewScreenState::_acquire()
{
    if (_args.diagramPage)
        return;
    // A new turn allows the auto menu again after a _release that switched it off.
    _autoMenuDone = false;
    if (!_client) {
        const Json answer = _perm.acquire(_args.uid);
        if (answer.value("ok", false)) {
            _notice.clear();
            _remaining = _perm.remaining();
            _restartCountdown([this] { _onLocalTick(); });
        } else {
            // A refused request changes only the notice; no countdown starts.
            _notice = u"他者操作中です"_s;
        }
    } else {
        _client->acquire();
        // The request is not yet a grant, so neither _remaining nor the countdown is set here.
        _notice.clear();
        _followOn = false;
    }
    _changed();
}

void ReviewScreenState::_touchPerm()
{
    if (_args.diagramPage)
        return;
    if (!_client) {
        _perm.touch(_args.uid);
        _remaining = _perm.remaining();
    } else {
        _client->touch();
    }
}

void ReviewScreenState::_giveBack()
{
    // The trial line goes first, then the end of the mirrored view, then the right.
    _commitTrialIfAny();
    // This has to come before the right is returned: _broadcastViewEnd sends nothing once _held()
    // is false.
    _broadcastViewEnd();
    if (!_client) {
        _perm.confirm(_args.uid);
        _permTimer.cancel();
    } else {
        _client->confirm();
    }
    _remaining = 0;
}

void ReviewScreenState::_confirm()
{
    _autoMenuDone = false;
    _giveBack();
    // With stones or marks still selected, confirming leads on to the auto menu. _release skips
    // this step.
    if (!_sel.numbers().isEmpty() || !_markSel.isEmpty())
        _autoMenu();
    _tool = kDefaultTool;
    _changed();
}

void ReviewScreenState::_release()
{
    // Set before the right goes back, so that a later _onPermExpired does not open the menu for a
    // member who chose to release.
    _autoMenuDone = true;
    _giveBack();
    _tool = kDefaultTool;
    _changed();
}

// Ends the right when time runs out. Unlike _giveBack, it does not commit the trial line, which
// stays as it is.
void ReviewScreenState::_onPermExpired()
{
    _permTimer.cancel();
    if (_client) {
        // The expiry is only the countdown's guess, so the right is handed back explicitly, and
        // the signal fields are set to free at once without waiting for the room.
        _client->confirm();
        if (!_gone()) {
            _sigState = u"free"_s;
            _sigHolder.reset();
            _remaining = 0;
        }
    }
    if (!_autoMenuDone && (!_sel.numbers().isEmpty() || !_markSel.isEmpty()))
        _autoMenu();
    if (!_gone())
        _tool = kDefaultTool;
    _changed();
}

void ReviewScreenState::_commitTrialIfAny()
{
    if (!_trialActive || _trial.isEmpty())
        return;
    const int tail = _numberedTail();
    // The trial's moves take the numbers that end at the tail: with a tail of 12 and three moves,
    // i runs 2, 1, 0 and appends 10, 11, 12. This reads _trial, so it must precede the clearing
    // below.
    _insNums.clear();
    for (qsizetype i = _trial.size() - 1; i >= 0; --i)
        _insNums.append(tail - int(i));
    std::optional<int> from;
    // _trialFrom is wider than int, so it is bounded before narrowing. An unset value stays unset.
    if (_trialFrom)
        from = int(std::clamp<qint64>(*_trialFrom, -study_bounds::kMaxLineMoves, study_bounds::kMaxLineMoves));
    if (!_client) {
        const QList<Json> moves = _trial;
        const RefTreeAnswer added = _sess.tree.addVariation(_trialParent, moves, from);
        // A missing parent line adds nothing and leaves the trial open.
        if (added.ok) {
            _theme = added.id;
            _trial.clear();
            _trialActive = false;
            _notice = u"参考図 "_s + added.id + u" を作成しました"_s;
        }
        return;
    }
    // The trial stays on the board until the room's echo of the new line.
    _commitPending = true;
    _client->addVariation(_trialParent, _trial, from, QString());
}

void ReviewScreenState::_broadcastViewEnd()
{
    if (!_client || !_held())
        return;
    Json op = Json::object();
    op["act"] = "kt96";
    op["sub"] = "view";
    op["by"] = kvjson::fromQString(_args.uid);
    op["end"] = true;
    _client->op(op);
}

void ReviewScreenState::_openConjMenu()
{
    if (!_canOperate()) {
        _notice = u"［権限］を取得してください"_s;
        _changed();
        return;
    }
    _touchPerm();
    if (!_hooks.pick)
        return;
    static const QStringList entries = {u"では、"_s, u"それでは、"_s, u"新たに、"_s, u"改めて、"_s, u"別案ですが、"_s};
    _hooks.pick(u"接続詞"_s, entries).then(this, [this](const std::optional<QString>& choice) {
        // The answer comes later, when the screen may be gone or the menu dismissed. The word goes
        // in front of whatever the composer holds by then.
        if (!choice || _gone())
            return;
        _composer = *choice + _composer;
        _changed();
    });
}

bool ReviewScreenState::_confirmEnabled() const
{
    return !_args.diagramPage && _held();
}

bool ReviewScreenState::_permButtonEnabled() const
{
    if (_args.diagramPage || _watchOnly)
        return false;
    // A busy signal blocks the button for others only; the holder needs it to release.
    return _held() || _signal() != u"busy";
}

QString ReviewScreenState::_permButtonLabel() const
{
    return !_args.diagramPage && _held() ? u"解除"_s : u"権限"_s;
}

QString ReviewScreenState::_permIndicator() const
{
    if (!_args.diagramPage && _held())
        return QString::number(_remaining);
    return _signal() == u"busy" ? u"×"_s : u"○"_s;
}

bool ReviewScreenState::_conjEnabled() const
{
    return !_args.diagramPage && _canOperate();
}
