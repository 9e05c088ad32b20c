/*
 * Carries a drawing from the study screen to the diagram page and back. Opening builds the page's
 * arguments from the shown line and captures where that line hangs; posting closes the page with
 * its marks and moves; the opener then sends the marks and commits the moves, placed by what it
 * captured. The trial fields (active flag, parent, start, moves) are the state shared by starting
 * a change, reading out the drawing and taking it in.
 */
#include "ui/study/review_screen_state.h"

#include "net/study/review_sakuzu.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// 変化 and the diagram page (作図画面): the page is a second study screen without a room
// that starts from the shown position; 投稿 closes it with its drawing, which the study
// screen posts to the study: the marks to the shown position, the moves as a new line
// hung where the drawing starts.

namespace {

const QString kSakuzuRoot = u"R"_s;
const QString kWatchOnlyText = u"検討見学ですので、作図は投稿できません"_s;

// [colour, x, y] as a move map {"color", "x", "y"}, the parts as they are.
Json sakuzuMoveMap(const Json& move)
{
    // A move that is no array, or is too short, gives null for the parts it lacks: ["B", 3]
    // becomes color "B", x 3, y null.
    const bool list = move.is_array();
    const auto at = [&](std::size_t i) { return list && move.size() > i ? move[i] : Json(); };
    return Json{{"color", at(0)}, {"x", at(1)}, {"y", at(2)}};
}

}  // namespace

void ReviewScreenState::_startChange()
{
    const QList<int> picked = _sel.numbers();
    if (picked.isEmpty() || !_canOperate())
        return;
    // Of several picked numbers just the first counts; it is copied here because the selection is
    // cleared further down.
    const int first = picked.first();
    if (_args.diagramPage) {
        const QList<Json> seq = _seq();
        // Reads the trial that is still running, so it has to come before the assignments below
        // overwrite those fields.
        const review_screen::KtChangeStart start = review_screen::_startChangeSakuzu(
            first, seq, _numberedTail(), _themeIsJissen(), _trialActive, _trialFrom, _realMoves.size(), _cursor);
        _trialActive = true;
        _trialParent = kSakuzuRoot;
        _trialFrom = start.from;
        _trial = start.trial;
        _sel.clear();
        _markSel.clear();
        _clearInsTrace();
        _notice = u"変化図＝石を置いて［投稿］で検討画面へ送ります"_s;
        // One entry, so that taking it back restores the line as it stood before.
        Json entry = Json::object();
        entry["cat"] = "point";
        entry["change"] = true;
        entry["from"] = start.from;
        entry["parent"] = kvjson::fromQString(kSakuzuRoot);
        Json moves = Json::array();
        for (const Json& move : std::as_const(_trial))
            moves.push_back(move);
        entry["moves"] = std::move(moves);
        _logEntry(std::move(entry));
        _changed();
        return;
    }
    // In the study screen the new line hangs from the current theme, starts empty and is not
    // logged; the changed view goes out to the room instead.
    _trialActive = true;
    _trialParent = _theme;
    // The picked move itself is replaced: picking 5 keeps the 4 moves before it, and the first
    // inserted stone takes the place of the fifth.
    _trialFrom = first - 1;
    _trial.clear();
    _sel.clear();
    _notice = u"新規参考図（挿入して［確定］で投稿）"_s;
    _changed();
    _broadcastView();
}

std::optional<QList<int>> ReviewScreenState::_setupBoardForSakuzu() const
{
    // The session's own setup goes first, unless the setup was taken from the board; without one
    // the setup this screen was opened with is handed on.
    if (!_setupFromBoard)
        if (std::optional<QList<int>> board = _sess.setupAsBoard())
            return board;
    return _args.setupBoard;
}

ReviewScreenArgs ReviewScreenState::_sakuzuArgs()
{
    const QList<Json> seq = _seq();
    ReviewScreenArgs page;
    page.launch = ReviewLaunch::postgameSelf;
    // With this flag off the new page skips the invitation question after its first paint.
    page.asInvitee = false;
    page.board = _sess.boardAt(seq);
    page.size = _sess.size;
    page.setupBoard = _setupBoardForSakuzu();
    for (const Json& move : seq)
        page.moves.append(sakuzuMoveMap(move));
    page.gid = u"review"_s;
    page.uid = _args.uid;
    page.roomLabel = _args.roomLabel;
    page.header = _args.header;
    page.loginToken = _args.loginToken;
    page.apiBase = _args.apiBase;
    page.stance = _args.stance;
    page.aiRef = _args.aiRef;
    page.diagramPage = true;
    page.sgfAllowed = true;
    page.blackRank = 0;
    page.whiteRank = 0;
    page.inviteeObserver = false;
    page.diagramTail = _numberedTail();
    page.webPostAllowed = true;
    page.whiteView = _whiteView;
    page.showRefsButton = false;
    return page;
}

void ReviewScreenState::_openSakuzu()
{
    if (_args.diagramPage)
        return;
    if (_watchOnly) {
        _notice = kWatchOnlyText;
        _changed();
        return;
    }
    if (!_hooks.openSakuzu)
        return;
    // The line, its parent, its start and the running trial are captured now, since the screen may
    // have moved on by the time the page closes and the drawing belongs to the position it was
    // opened from.
    const QList<Json> seq = _seq();
    const QString parent = _trialActive ? _trialParent : _theme;
    // Stays unset for a shown theme other than the root with no trial running; the attaching step
    // then has to manage with the parent and the sequence.
    std::optional<qint64> from;
    if (_trialActive)
        from = _trialFrom;
    else if (_theme == kSakuzuRoot)
        from = _cursor;
    const QList<Json> trial = _trialActive ? _trial : QList<Json>();
    // An empty result means the page was left without posting, and then nothing is sent. The check
    // for a state that has ended is needed because the answer can come long after the call.
    _hooks.openSakuzu(_sakuzuArgs())
        .then(this, [this, parent, from, trial, seq](const std::optional<review_screen::KtSakuzuResult>& result) {
            if (result && !_gone())
                _takeSakuzu(*result, parent, from, trial, seq);
        });
}

review_screen::KtSakuzuResult ReviewScreenState::_sakuzuResult() const
{
    review_screen::KtSakuzuResult result;
    // Takes the marks of the position now shown; marks drawn on other positions of the page stay
    // behind.
    result.marks = _layers.value(_posKey());
    if (_trialActive) {
        result.moves = _trial;
        // The start is filled in together with the moves, so a drawing of marks alone leaves it
        // unset. A trial without a start of its own counts from the end of the real moves.
        result.from = _trialFrom.value_or(_realMoves.size());
    }
    return result;
}

void ReviewScreenState::_postSakuzu()
{
    // Closing with a result is what delivers it: the opener's continuation in _openSakuzu receives
    // it and calls _takeSakuzu.
    if (_args.diagramPage && _hooks.closeSakuzu)
        _hooks.closeSakuzu(_sakuzuResult());
}

void ReviewScreenState::_takeSakuzu(const review_screen::KtSakuzuResult& result, const QString& parent,
                                    std::optional<qint64> from, const QList<Json>& trial, const QList<Json>& seq)
{
    // Acquire comes before the first mark and confirm after the committed line, so that everything
    // sent in between falls inside one pair.
    if (_client)
        _client->acquire();
    const int size = _sess.size;
    for (auto it = result.marks.cbegin(); it != result.marks.cend(); ++it) {
        const int index = it.key();
        // Marks off the opener's board are dropped one by one, and the size test also keeps the
        // division below from dividing by zero.
        if (index < 0 || size < 1 || index >= size * size)
            continue;
        // The index runs row by row: on a board of size 19, index 41 is x 3, y 2, as 2 * 19 + 3 =
        // 41.
        const int x = index % size;
        const int y = index / size;
        const KtMark& mark = it.value();
        if (mark.kind == u"LB") {
            // Only the case of the first character is passed on, not the letter: "C" sends big,
            // "c" small. An empty label counts as "A", and digits, which sort before "a", are big
            // too.
            const QChar letter = mark.label.isEmpty() ? QChar(u'A') : mark.label.front();
            _sendLabel(letter < QChar(u'a') ? u"big"_s : u"small"_s, x, y);
        } else if (mark.kind == u"ST" || mark.kind == u"SH") {
            _sendKtMark(mark.kind, {Pt{x, y}});
        } else {
            _sendMark(mark.kind, {Pt{x, y}});
        }
    }
    if (!result.moves.isEmpty()) {
        // Without a start from the page the drawing is taken to begin at the end of the captured
        // sequence.
        const review_screen::KtSakuzuAttach attach = review_screen::ktSakuzuAttach(
            _sess.tree, from, result.from.value_or(seq.size()), parent, trial, seq, seq.size(), result.moves);
        // The attached line is put in place as this screen's own trial, replacing one that was
        // running, because the commit reads the trial fields; all four must be set before it.
        _trialActive = true;
        _trialParent = attach.parent;
        _trialFrom = attach.from;
        _trial = attach.moves;
        _commitTrialIfAny();
    }
    if (_client)
        _client->confirm();
    // A member the room has since made a watcher sends it all the same: the room decides,
    // and its refusals follow this notice.
    _notice = _watchOnly ? kWatchOnlyText : u"作図を検討碁盤へ投稿しました"_s;
    _changed();
}
