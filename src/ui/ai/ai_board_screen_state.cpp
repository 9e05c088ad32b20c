/*
 * Runs the AI board's data and jobs: it loads the home answer, orders a job, polls it and opens
 * the finished answer, and keeps the choices made on the way. The usual path is start(),
 * _loadHome(), then _start() or _askAi() into _order(), _watch() and _tickOnce(), which ends in
 * _show(). Network answers arrive later, so the handlers that use them first look at _closed, and
 * a poll also at _watchedId. Finished answers are kept in _results by job id, with _openResultId
 * naming the one on view. After a change the owner's hook is called through _changed() to draw
 * again.
 */
#include "ui/ai/ai_board_screen_state.h"

#include "messages/ai_msg.h"
#include "util/ai/ai_logic_320.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The answer itself, not a copy: a job's answer holds a tree of up to a million values.
const KvAiAnswer& aiAnswerOf(const Outcome<KvAiAnswer>& outcome)
{
    // The senders never fail; a lost producer reads as no answer.
    static const KvAiAnswer lost = KvAiAnswer::unreachable();
    // The reference is good only while the outcome lives, so callers use it inside their handler.
    return outcome.ok() ? outcome.value() : lost;
}

bool aiRunning(const QString& status)
{
    return status == u"queued" || status == u"preparing" || status == u"running";
}

const Json* aiObjectAt(const Json& object, const char* key)
{
    const Json* v = kvjson::member(object, key);
    return v && v->is_object() ? v : nullptr;
}

}  // namespace

AiBoardScreenState::AiBoardScreenState(AiBoardArgs args, AiBoardHooks hooks, QObject* parent)
    : QObject(parent),
      _args(std::move(args)),
      _hooks(std::move(hooks)),
      _client(_args.apiBase, _args.token),
      _message(u"読み込んでいます…"_s)
{
}

void AiBoardScreenState::start()
{
    _whiteView = _args.whiteView;
    // A first choice taken from the view; a side named in the home answer replaces it.
    _side = _whiteView ? u"W"_s : u"B"_s;
    // Position k is the board after k moves: -1 with a game of 120 moves starts at 120.
    _current = _args.startMove < 0 ? int(_args.game.moves.size()) : _args.startMove;
    _loadHome();
}

void AiBoardScreenState::close()
{
    // Requests under way may still answer after this; the flag makes their handlers drop the
    // result.
    _closed = true;
    _poll.cancel();
}

void AiBoardScreenState::setJobType(const QString& type)
{
    _jobType = type;
    _changed();
}

void AiBoardScreenState::setStage(int stage)
{
    _stage = stage;
    _changed();
}

void AiBoardScreenState::setTurns(const QList<int>& turns)
{
    _turns = turns;
    _changed();
}

void AiBoardScreenState::addQuestion(const KvAiQDraft& draft)
{
    // Before the home answer is in, the limit is 5. The message changes only when there is a limit
    // text to show.
    const auto [drafts, limit] = ai_logic_320::kvAiAddQuestion(_drafts, draft, _home ? _home->questionMax : 5);
    _drafts = drafts;
    if (limit)
        _message = *limit;
    _changed();
}

void AiBoardScreenState::setSide(const QString& side)
{
    _side = side;
    _changed();
}

void AiBoardScreenState::removeDraft(int index)
{
    if (index < 0 || index >= _drafts.size())
        return;
    _drafts.removeAt(index);
    _changed();
}

void AiBoardScreenState::_toggleHenka()
{
    _questionMode = !_questionMode;
    _marked.reset();
    _message = _questionMode ? u"盤の空いた所を押してください（その手に「？」を付けます）。"_s : QString();
    _changed();
}

void AiBoardScreenState::_makeQuestion()
{
    if (!_home || !_marked)
        return;
    const KvAiResult* result = _result();
    const KvAiPos* pos = result ? result->posAt(_current) : nullptr;
    const int line = pos && _selectedCandidate >= 0 && _selectedCandidate < pos->cands.size() ? _selectedCandidate : -1;
    const KvAiQDraft draft{_current, line, line < 0 ? 0 : _lineStep, *_marked};
    const auto [drafts, error] = ai_logic_320::kvAiAddQuestion(_drafts, draft, _home->questionMax);
    _drafts = drafts;
    // On an error the mark and the question mode stay, so the same question can be tried again.
    _message = error.value_or(QString());
    if (!error) {
        _questionMode = false;
        _marked.reset();
    }
    _changed();
}

Pending<KvAiAnswer> AiBoardScreenState::_homeOf() const
{
    // The joint AI, when there is one, answers for the home data and the start of a job; job
    // replies are fetched through _client either way.
    return _args.joint ? _args.joint->home() : _client.home(_args.game);
}

void AiBoardScreenState::_loadHome()
{
    _homeOf().onDone(this, [this](const Outcome<KvAiAnswer>& outcome) {
        if (_closed)
            return;
        const KvAiAnswer& answer = aiAnswerOf(outcome);
        if (!answer.ok) {
            // _home stays empty after a failed first load, and without it _start(), _askAi() and
            // _makeQuestion() do nothing.
            _message = answer.error;
            _changed();
            return;
        }
        KvAiHome home = KvAiHome::fromJson(answer.body);
        if (!home.side.isEmpty())
            _side = home.side;
        _home = std::move(home);
        // Done after _home is set, since _positions() counts the moves of its game: a start at 200
        // in a game of 150 becomes 150.
        _current = std::clamp(_current, 0, _positions());
        _message = joint() ? _proNotice(*_home) : _home->enabled ? QString() : _home->notice;
        _changed();
        // A copy, because _watch() and _openResult() call back into the page and may lead to a new
        // _home while the iterators are still in use.
        const QList<KvAiJobBrief> saved = _home->saved;
        const auto running = std::find_if(saved.cbegin(), saved.cend(),
                                          [](const KvAiJobBrief& j) { return aiRunning(j.status); });
        if (running != saved.cend())
            _watch(running->id);
        // Both may happen: an unfinished job is watched while a finished answer is opened. Answers
        // of type Q are not opened on loading.
        const auto done = std::find_if(saved.cbegin(), saved.cend(), [](const KvAiJobBrief& j) {
            return j.status == u"done" && j.type != u"Q";
        });
        if (done != saved.cend())
            _openResult(done->id);
    });
}

Pending<bool> AiBoardScreenState::_confirm(const QString& jobName)
{
    const std::optional<KvAiMode> mode = _home ? _home->myMode() : std::nullopt;
    // Without a mode or a dialog there is nothing to agree to: it counts as no, and _order() gives
    // up.
    if (!mode || !_hooks.confirm)
        return Pending<bool>::resolved(false);
    const QString line = ai_logic_320::kvAiModeLine(*mode);
    if (joint())
        return _hooks.confirm(AiMsg::confirmBodyPro(line, jobName, mode->waitText));
    return _hooks.confirm(mode->fee > 0 ? AiMsg::confirmBody(line, jobName, mode->waitText)
                                        : AiMsg::confirmBodyFree(line, jobName, mode->waitText));
}

void AiBoardScreenState::_start()
{
    if (!_home || _busy || _ordering)
        return;
    // The type is fixed at the press; side, turns and stage are read only when the order is built,
    // after the yes.
    const QString type = _jobType;
    const QString name = type == u"A" ? u"振り返り（おまかせ）"_s : type == u"B" ? u"お尋ね（自分で選ぶ）"_s : u"段階しぼり"_s;
    _order(name,
           [this, type] {
               KvAiOrder order(type, _side);
               if (type == u"B")
                   order.turns = _turns;
               else if (type == u"C")
                   order.stage = _stage;
               return order;
           },
           false);
}

void AiBoardScreenState::_askAi()
{
    if (!_home || !_result() || _drafts.isEmpty() || _busy || _ordering)
        return;
    _order(u"AI質問"_s,
           [this] {
               // Questions follow the side of the answer they refer to, not the side chosen for a
               // new order.
               KvAiOrder order(u"Q"_s, _result() ? _result()->side : _side);
               order.parent = _openResultId;
               order.questions = _drafts;
               return order;
           },
           true);
}

void AiBoardScreenState::_order(const QString& jobName, const std::function<KvAiOrder()>& makeOrder, bool questions)
{
    // From the press to the order's answer no second press asks or orders again.
    _ordering = true;
    _confirm(jobName).onDone(this, [this, makeOrder, questions](const Outcome<bool>& yes) {
        if (_closed)
            return;
        if (!yes.ok() || !yes.value() || !_home) {
            _ordering = false;
            return;
        }
        // _ordering has been set since the press; _busy covers the sending alone.
        _busy = true;
        _changed();
        const KvAiOrder order = makeOrder();
        const Pending<KvAiAnswer> sent =
            _args.joint ? _args.joint->start(order.toJson()) : _client.start(_home->infoId, order);
        sent.onDone(this, [this, questions](const Outcome<KvAiAnswer>& outcome) {
            if (_closed)
                return;
            const KvAiAnswer& answer = aiAnswerOf(outcome);
            _ordering = false;
            _busy = false;
            if (answer.ok) {
                _message = _withLeft(u"AIに頼みました。そのままお待ちください（この画面を閉じても、読み終えた答えは残ります）。"_s,
                                     kvjson::textOrNone(answer.body, "notice").value_or(QString()));
                // Only after success: a refused order leaves the drafts in place.
                if (questions)
                    _drafts.clear();
            } else {
                _message = answer.error;
            }
            _changed();
            const Json* jobId = kvjson::member(answer.body, "job_id");
            if (answer.ok && jobId && jobId->is_number()) {
                if (const std::optional<qint64> id = num_read::asIntOrNull(*jobId))
                    _watch(*id);
            }
        });
    });
}

void AiBoardScreenState::_watch(qint64 id)
{
    _watchedId = id;
    _poll = Clock::current().periodic(kPollMs, this, [this, id] { _tick(id); });
    // The ordering buttons wait for the watched job from now, not from its first answer.
    _changed();
    // The first request goes out now instead of waiting for the timer.
    _tick(id);
}

void AiBoardScreenState::_tick(qint64 id)
{
    // A slow poll is never overlapped by the next one.
    if (_inFlight.contains(id))
        return;
    _inFlight.insert(id);
    _tickOnce(id).onDone(this, [this, id](const Outcome<bool>&) { _inFlight.remove(id); });
}

Pending<bool> AiBoardScreenState::_tickOnce(qint64 id)
{
    // Each path has to resolve this promise: one left open would keep the id in _inFlight and
    // block all later polls of it. After a finished job it resolves only when the refresh and the
    // opening are over.
    Promise<bool> ended;
    _client.job(id, _jobGameMoves(), this).onDone(this, [this, id, ended](const Outcome<KvAiAnswer>& outcome) {
        // Another job may have been put under watch meanwhile; its state must not be overwritten
        // by this reply.
        if (_closed || _watchedId != id) {
            ended.resolve(false);
            return;
        }
        const KvAiAnswer& answer = aiAnswerOf(outcome);
        if (!answer.ok) {
            // A reply too large for the game reads the same at every poll: the watch ends.
            if ((answer.status >= 400 && answer.status <= 499) || answer.beyondBounds) {
                // A 404 ends the watch here, while a 503 passes by and the next tick asks again.
                _poll.cancel();
                _watched.reset();
                _message = answer.error;
                _changed();
            }
            ended.resolve(true);
            return;
        }
        const Json* job = aiObjectAt(answer.body, "job");
        if (!job) {
            ended.resolve(true);
            return;
        }
        _watched = KvAiJobBrief::fromJson(*job);
        _changed();
        // Copied, since _watched is reset before the brief is last used.
        const KvAiJobBrief brief = *_watched;
        if (brief.status == u"done") {
            _poll.cancel();
            // Stored first, so _openResult() below finds it and needs no second request.
            if (answer.result)
                _results.insert(id, *answer.result);
            _watched.reset();
            _message = u"読み終えました。時間の制限なく、ご覧いただけます。"_s;
            _changed();
            _refreshSaved().onDone(this, [this, id, ended](const Outcome<bool>&) {
                // With drafts in hand the new answer waits, so the drafts keep their parent.
                if (_closed || !_drafts.isEmpty()) {
                    ended.resolve(true);
                    return;
                }
                _openResult(id).onDone(this, [ended](const Outcome<bool>&) { ended.resolve(true); });
            });
        } else if (brief.failed()) {
            _poll.cancel();
            _watched.reset();
            _message = ai_logic_320::kvAiStatusText(brief);
            _changed();
            _refreshSaved().onDone(this, [ended](const Outcome<bool>&) { ended.resolve(true); });
        } else {
            ended.resolve(true);
        }
    });
    return ended.pending();
}

Pending<bool> AiBoardScreenState::_refreshSaved()
{
    return _homeOf().map(this, [this](const KvAiAnswer& answer) {
        // A failed refresh keeps the old list and says nothing.
        if (_closed || !answer.ok)
            return false;
        _home = KvAiHome::fromJson(answer.body);
        if (joint())
            _message = _withLeft(_message, _proNotice(*_home));
        _changed();
        return true;
    });
}

Pending<bool> AiBoardScreenState::_openResult(qint64 id)
{
    if (_results.contains(id)) {
        _show(id);
        return Pending<bool>::resolved(true);
    }
    return _client.job(id, _jobGameMoves(), this).map(this, [this, id](const KvAiAnswer& answer) {
        if (_closed)
            return false;
        if (!answer.ok) {
            _message = answer.error;
            _changed();
            return false;
        }
        if (answer.result)
            _results.insert(id, *answer.result);
        _show(id);
        // False when the reply held no result, in which case _show() changed nothing.
        return _results.contains(id);
    });
}

void AiBoardScreenState::_show(qint64 id)
{
    const auto found = _results.constFind(id);
    if (_closed || found == _results.cend())
        return;
    const KvAiResult& result = *found;
    // Drafts are sent with the open answer as their parent.
    if (_openResultId != id)
        _drafts.clear();
    _openResultId = id;
    _side = result.side;
    _clearPv();
    _selectedQuestion = result.type == u"Q" && !result.questions.isEmpty() ? 0 : -1;
    // A position from the answer stays on the board: a move number 0 or a t beyond the
    // game would name no position.
    if (_selectedQuestion < 0) {
        // One before the first listed move, so that move is still to be played: 57 gives position
        // 56, and 0 gives -1, clamped to 0.
        if (!result.bad.isEmpty())
            _current = std::clamp(result.bad.first() - 1, 0, _positions());
    } else {
        _current = std::clamp(result.questions.first().t, 0, _positions());
    }
    // Tab 3 is 質問 and tab 1 is 一覧 in the page's strip.
    _tab = result.type == u"Q" ? 3 : 1;
    _changed();
}

void AiBoardScreenState::_clearPv()
{
    _selectedCandidate = -1;
    _lineStep = 0;
    _questionMode = false;
    _marked.reset();
    _selectedReply = -1;
}

const KvAiResult* AiBoardScreenState::_result() const
{
    if (!_openResultId)
        return nullptr;
    const auto found = _results.constFind(*_openResultId);
    return found == _results.cend() ? nullptr : &*found;
}

QString AiBoardScreenState::_proNotice(const KvAiHome& home) const
{
    if (home.isPlayer)
        return home.notice;
    return home.notice + u'\n' + u"合同の AI 検討を始められますのは、この対局のお二人だけでございます（答えはご覧になれます）。"_s;
}

QString AiBoardScreenState::_withLeft(const QString& text, const QString& extra) const
{
    // The ending is compared so that a notice is not added twice: "A" with "B" gives A and B on
    // two lines, and a second call with that text returns it as it is.
    if (!joint() || extra.trimmed().isEmpty() || text.endsWith(extra))
        return text;
    return text.isEmpty() ? extra : text + u'\n' + extra;
}

void AiBoardScreenState::_changed()
{
    if (_hooks.changed)
        _hooks.changed();
}

int AiBoardScreenState::_positions() const
{
    // The home answer's game counts when it has one, otherwise the game handed in.
    return int(_home && _home->game ? _home->game->moves.size() : _args.game.moves.size());
}

qsizetype AiBoardScreenState::_jobGameMoves() const
{
    // The longer of the two games: 118 moves in the home answer and 120 handed in give 120.
    return std::max(_home && _home->game ? _home->game->moves.size() : 0, _args.game.moves.size());
}
