/*
 * Keeps the tried moves in _trial as [colour, x, y] entries that follow on from the moves shown,
 * and calls _rebuild after a change to that list. A tap is turned into a board point, judged by
 * go_rules against _board and _koPoint, and appended if it is allowed. Posting turns the list into
 * a figure whose parent and starting move come from ktSakuzuAttach. Whether _args.client is set
 * decides the rest: with a client, figures and comments are sent between acquire() and confirm();
 * without one they go straight into the tree or the session.
 */
#include "ui/replay/replay_screen_state.h"

#include "engine/go_rules.h"
#include "net/study/kentou_client.h"
#include "net/study/kentou_session.h"
#include "net/study/review_refs.h"
#include "net/study/review_sakuzu.h"
#include "ui/board/board_painter.h"

using namespace Qt::StringLiterals;

// Trial moves (試し打ち) on the replay of a study, and posting them as a reference figure
// (参考図) or a comment on the position: into the study's own session without a room,
// else to the room, where they show once the room sends them back.

namespace {

const QString kTrialRoot = u"R"_s;
const QString kTextRefused = u"自由会員の方は、検討文章の閲覧だけでございます。"_s;
constexpr int kCommentMaxChars = 1000;

}  // namespace

bool ReplayScreenState::_canPost() const
{
    return _args.client || _tree();
}

bool ReplayScreenState::_textBlocked() const
{
    return _args.client && !_args.client->canText();
}

bool ReplayScreenState::_commentEnabled() const
{
    return _args.client ? _args.client->canText() : _args.session != nullptr;
}

void ReplayScreenState::_toggleVarMode()
{
    _trialOn = !_trialOn;
    if (_trialOn) {
        _note = u"盤をタップして試し打ち（取り/コウ/自殺手は自動判定）"_s;
    } else {
        _trial.clear();
        _note.clear();
    }
    _rebuild();
}

QList<Json> ReplayScreenState::_playedSoFar() const
{
    return _shownMovesAsLists() + _trial;
}

QString ReplayScreenState::_nextColor() const
{
    // A chosen 黒 or 白 holds for all following moves, so one colour can play several times in a
    // row; any other choice, such as 自動, leaves the turn to the move list.
    if (_turnChoice == u"黒")
        return u"B"_s;
    if (_turnChoice == u"白")
        return u"W"_s;
    const bool whiteFirst = _args.session && !_args.session->setupBlack.isEmpty();
    return korvane_kentou::nextTrialColor(_playedSoFar(), whiteFirst);
}

void ReplayScreenState::_onTapBoard(QPointF offset, QSizeF canvas)
{
    if (!_trialOn)
        return;
    const int size = _args.size;
    const std::optional<Pt> hit = BoardPainter::hitTestPoint(offset, canvas, size);
    if (!hit || _board.size() != qsizetype(size) * size)
        return;
    int x = hit->x;
    int y = hit->y;
    // White's view is turned by 180 degrees, so the tap is turned back. On 19 lines, (3, 2) has
    // index 41, and 360 - 41 = 319 gives (15, 16).
    if (_whiteView) {
        const int index = size * size - 1 - (x + size * y);
        x = index % size;
        y = index / size;
    }
    const QString colour = _nextColor();
    // The result serves as a verdict here: a refused move puts up its message and leaves the list
    // as it was.
    const go_rules::PlayResult played = go_rules::play(_board, size, x, y, colour == u"W" ? 2 : 1, _koPoint);
    if (!played.ok) {
        _note = played.message.value_or(u"着手できません"_s);
        _changed();
        return;
    }
    _trial.append(Json::array({kvjson::fromQString(colour), x, y}));
    _note.clear();
    _rebuild();
}

void ReplayScreenState::_trialPass()
{
    if (!_trialOn)
        return;
    // A pass has null coordinates but still takes a turn in _playedSoFar.
    _trial.append(Json::array({kvjson::fromQString(_nextColor()), nullptr, nullptr}));
    _note.clear();
    _rebuild();
}

void ReplayScreenState::_trialUndo()
{
    if (!_trial.isEmpty())
        _trial.removeLast();
    _note.clear();
    _rebuild();
}

void ReplayScreenState::_postVariation()
{
    if (_trial.isEmpty()) {
        _note = u"試し打ちの手がありません"_s;
        _changed();
        return;
    }
    // The figure hangs on the line that holds the cursor's position: the shown figure, or
    // one of its ancestors when the cursor stands before the figure's own moves.
    const QString shown = _figureShown() ? *_refId : kTrialRoot;
    const RefTree* tree = _tree();
    const RefTree none;
    // No moves of the line go in front of the trial's: the line's own moves are not passed.
    const review_screen::KtSakuzuAttach at =
        review_screen::ktSakuzuAttach(tree ? *tree : none, std::nullopt, _cursor, shown, {}, {}, _max(), _trial);
    const std::optional<int> from = at.from ? std::optional<int>(int(*at.from)) : std::nullopt;
    // A member who may not write text still posts the figure, just without a comment.
    const QString comment = _textBlocked() ? QString() : _textCtrl.trimmed();

    if (!_args.client) {
        RefTree* own = _tree();
        if (!own) {
            _note = u"参考図ツリーがありません"_s;
            _changed();
            return;
        }
        const RefTreeAnswer added = own->addVariation(at.parent, at.moves, from, comment);
        if (!added.ok) {
            _note = added.error.isEmpty() ? u"参考図を作成できません"_s : added.error;
            _changed();
            return;
        }
        // Reached after the tree took the figure; on a failure above, the moves and the text stay
        // for another try.
        _trial.clear();
        _trialOn = false;
        _textCtrl.clear();
        _refId = added.id;
        _note = u"参考図 "_s + added.id + u" を作成しました"_s;
        _go(_max());
        return;
    }
    _posting = true;
    _args.client->acquire();
    _args.client->addVariation(at.parent, at.moves, from, comment);
    _args.client->confirm();
    _note = u"参考図を投稿しました（配信で反映されます）"_s;
    _changed();
}

void ReplayScreenState::_postComment()
{
    if (_textBlocked()) {
        _note = kTextRefused;
        _changed();
        return;
    }
    if (!_hooks.askComment)
        return;
    // Fixed before the dialog opens: the cursor may have moved by the time the answer comes.
    const qint64 at = _cursor;
    const QString title = u"検討投稿（"_s + QString::number(at) + u"手目の局面コメント）"_s;
    _hooks.askComment(title, _comments().value(int(at))).then(this, [this, at](const std::optional<QString>& text) {
        // None means cancelled. An emptied text does go on: it removes the session's comment, or
        // is sent to the client as an empty one.
        if (!text || _gone())
            return;
        // The cut comes before the trim, so leading blanks count towards the 1000.
        const QString trimmed = text->left(kCommentMaxChars).trimmed();
        if (!_args.client) {
            if (!_args.session)
                return;
            if (trimmed.isEmpty())
                _args.session->comments.remove(int(at));
            else
                _args.session->comments[int(at)] = trimmed;
            _note = u"検討コメントを保存しました"_s;
            _changed();
            return;
        }
        _args.client->acquire();
        _args.client->setComment(int(at), trimmed);
        _args.client->confirm();
        _note = u"検討コメントを投稿しました（配信で反映されます）"_s;
        _changed();
    });
}
