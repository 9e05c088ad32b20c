/*
 * Builds the scene to paint from the session's moves, marks and selections, and turns gestures on
 * it into actions. Gestures arrive in display points, which _boardPt() converts to board points;
 * _boardScene() works in board indexes and turns the finished scene for white's view. In the ※ and
 * # tools a press waits in _tapDownPt until the release, since it may still become a drag, while
 * in the other tools it acts at once. The tap and long press handlers test the point and the
 * permission before they look at the stone, mark or move number there.
 */
#include "engine/go_rules.h"
#include "net/study/review_refs.h"
#include "ui/study/review_screen_state.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// The board of the study screen: what it shows and what a tap, a long press, a right click
// or a drag on it does. The room decides marks, letters and deletions (review_marks.cpp);
// trial moves and selections stay with the member until posted.

namespace {

const QString kInputRoot = u"R"_s;
constexpr qint64 kDoubleTapMs = 300;

// An index outside the list reads as 0, which the callers take as an empty point.
int inputStone(const QList<int>& board, int index)
{
    return index >= 0 && index < board.size() ? board[index] : 0;
}

// The mark kind a group tool puts on stones.
std::optional<QString> inputGroupKind(const QString& tool)
{
    if (tool == u"g○")
        return u"CR"_s;
    if (tool == u"g□")
        return u"SQ"_s;
    if (tool == u"g▼")
        return u"TR"_s;
    if (tool == u"g×")
        return u"MA"_s;
    return std::nullopt;
}

// A move's point when both coordinates are whole numbers on the board.
std::optional<int> inputMoveIndex(const Json& move, int size)
{
    // The array holds the colour first, then x and y; an entry that is too short or has other
    // values there has no point.
    if (!move.is_array() || move.size() < 3 || !move[1].is_number_integer() || !move[2].is_number_integer())
        return std::nullopt;
    const qint64 x = move[1].get<qint64>();
    const qint64 y = move[2].get<qint64>();
    if (x < 0 || y < 0 || x >= size || y >= size)
        return std::nullopt;
    // Points are counted row by row: x 3, y 2 on 19 lines gives 3 + 2 * 19 = 41.
    return int(x + y * size);
}

}  // namespace

// The point must be on the board: on 19 lines x 19, y 0 would give 19, the index of x 0, y 1.
int ReviewScreenState::_idx(int x, int y) const
{
    return x + y * _sess.size;
}

bool ReviewScreenState::_beauty() const
{
    return gEnvSettings().boardStone == 1 && _sess.size == 19;
}

bool ReviewScreenState::_emptyMarkMode() const
{
    return _tool == u"※" || _tool == u"#";
}

Pt ReviewScreenState::_boardPt(Pt display) const
{
    const int size = _sess.size;
    // Avoids a division by zero below; _onBoard() turns down the point -1, -1.
    if (size < 1)
        return Pt{-1, -1};
    // White's view is a half turn. On 19 lines the display point 3, 2 has index 41, which turns
    // into 360 - 41 = 319 and so into the point 15, 16.
    int index = display.x + size * display.y;
    if (_whiteView)
        index = size * size - 1 - index;
    return Pt{index % size, index / size};
}

std::pair<QMap<int, int>, int> ReviewScreenState::_numMapNow(const QList<Json>& seq, const QList<int>& board)
{
    // The second value is the number of moves before the numbered tail. With 40 moves and a tail
    // of 3 it is 37, and move 38 counts as 1.
    return {review_screen::ktNumberMap(seq, board, _sess.size), int(seq.size()) - _numberedTail()};
}

KtBoardScene ReviewScreenState::_boardScene()
{
    const int size = _sess.size;
    const int points = size * size;
    const QList<Json> seq = _seq();
    KtBoardScene scene;
    scene.board = _sess.boardAt(seq);
    // A board of the wrong length becomes an empty one, so that the indexes used below fit it.
    if (scene.board.size() != points)
        scene.board = QList<int>(points, 0);
    const int base = int(seq.size()) - _numberedTail();

    // A member who may operate, or who does not follow, sees their own selection; anyone else sees
    // the followed one.
    const bool own = _canOperate() || !_followOn;
    const QList<int> picked = own ? _sel.numbers() : _followSelNums;
    const QSet<int> selected(picked.cbegin(), picked.cend());
    const bool jissen = own ? _themeIsJissen() : _followTheme == kInputRoot && !_followTrialActive;
    // The numbers kept from a posted line count only at the place they were stored for.
    const bool feedHere = _feedNumsKey == _feedKey();
    const QMap<int, int> numbers = review_screen::ktNumberMap(seq, scene.board, size);
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const int m = it.value();
        // Tail moves are always numbered, starting from 1, and turn hot when selected. Earlier
        // moves keep their game number and show it only when they are selected or kept from a
        // posted line.
        if (m > base) {
            scene.numbers.insert(it.key(), m - base);
            if (selected.contains(m - base))
                scene.hot.insert(it.key());
        } else if (jissen && (selected.contains(m) || (feedHere && _feedNums.contains(m)))) {
            scene.numbers.insert(it.key(), m);
        }
    }
    scene.marks = _layers.value(_posKey());
    scene.markSel = _markSel;

    // Looks back for the latest entry with a point, passing over those without one. The search
    // stops there even if its stone is gone or already bears a number, and then lastIndex stays
    // unset.
    for (qsizetype i = seq.size() - 1; i >= 0; --i) {
        if (const std::optional<int> at = inputMoveIndex(seq[i], size)) {
            if (inputStone(scene.board, *at) != 0 && !scene.numbers.contains(*at))
                scene.lastIndex = *at;
            break;
        }
    }

    // The scene is complete in board indexes by now, so all its parts are turned together.
    // Reversing the list moves index k to points - 1 - k, which is what turn() does to the keys of
    // the maps and sets.
    if (_whiteView) {
        const auto turn = [points](int k) { return points - 1 - k; };
        std::reverse(scene.board.begin(), scene.board.end());
        QMap<int, int> turnedNumbers;
        for (auto it = scene.numbers.cbegin(); it != scene.numbers.cend(); ++it)
            turnedNumbers.insert(turn(it.key()), it.value());
        scene.numbers = turnedNumbers;
        QMap<int, KtMark> turnedMarks;
        for (auto it = scene.marks.cbegin(); it != scene.marks.cend(); ++it)
            turnedMarks.insert(turn(it.key()), it.value());
        scene.marks = turnedMarks;
        QSet<int> hot;
        for (const int k : std::as_const(scene.hot))
            hot.insert(turn(k));
        scene.hot = hot;
        QSet<int> markSel;
        for (const int k : std::as_const(scene.markSel))
            markSel.insert(turn(k));
        scene.markSel = markSel;
        if (scene.lastIndex >= 0)
            scene.lastIndex = turn(scene.lastIndex);
    }

    // The drag ends are display points already, so the rectangle is added after the turn. Dragging
    // from 5, 7 to 2, 9 gives the corners 2, 7 and 5, 9.
    if (_emptyMarkMode() && _dragged && _dragFrom && _dragTo)
        scene.rect = {std::min(_dragFrom->x, _dragTo->x), std::min(_dragFrom->y, _dragTo->y),
                      std::max(_dragFrom->x, _dragTo->x), std::max(_dragFrom->y, _dragTo->y)};
    return scene;
}

// ---- gestures ----

void ReviewScreenState::_gestureDown(Pt display, bool secondary)
{
    if (_emptyMarkMode()) {
        if (secondary) {
            _gestureLongPress(display);
            return;
        }
        _tapDownPt = display;
        return;
    }
    const Pt p = _boardPt(display);
    if (secondary)
        _onLongPress(p.x, p.y);
    else
        _onBoardTap(p.x, p.y);
}

void ReviewScreenState::_gestureUp()
{
    // The other tools have already acted on the press.
    if (!_emptyMarkMode())
        return;
    // The waiting tap is taken out before it runs; if a long press or a drag has cleared it, the
    // release does nothing.
    const std::optional<Pt> down = std::exchange(_tapDownPt, std::nullopt);
    if (!down)
        return;
    const Pt p = _boardPt(*down);
    _onBoardTap(p.x, p.y);
}

void ReviewScreenState::_gestureLongPress(Pt display)
{
    // Without this the release after a long press would also count as a tap.
    _tapDownPt.reset();
    const Pt p = _boardPt(display);
    _onLongPress(p.x, p.y);
}

void ReviewScreenState::_gesturePanStart(Pt display)
{
    if (!_emptyMarkMode())
        return;
    _tapDownPt.reset();
    _dragFrom = display;
    _dragTo = display;
    _dragged = false;
}

void ReviewScreenState::_gesturePanUpdate(std::optional<Pt> display)
{
    if (!_emptyMarkMode() || !display)
        return;
    // Once set, the flag stays for the whole drag: moving out and back to the first point still
    // ends as a drag, over that single point.
    if (*display != _dragFrom)
        _dragged = true;
    // Many mouse moves fall on the same point; only a new one changes the rectangle and needs a
    // repaint.
    if (_dragTo == display)
        return;
    _dragTo = display;
    if (_dragged)
        _changed();
}

void ReviewScreenState::_gesturePanEnd()
{
    // The drag is emptied before the range is applied, so a scene built meanwhile no longer shows
    // the rectangle.
    const std::optional<Pt> from = std::exchange(_dragFrom, std::nullopt);
    const std::optional<Pt> to = std::exchange(_dragTo, std::nullopt);
    const bool dragged = std::exchange(_dragged, false);
    if (from && to && dragged)
        _applyEmptyRange(*from, *to);
    else if (dragged)
        _changed();
}

// ---- taps ----

bool ReviewScreenState::_onBoard(int x, int y) const
{
    return x >= 0 && y >= 0 && x < _sess.size && y < _sess.size;
}

// More than a test: a refusal shows a notice, and a success calls _touchPerm(). Call it only when
// an action is really being tried.
bool ReviewScreenState::_mayOperate()
{
    if (!_canOperate()) {
        _notice = u"［権限］を取得してください"_s;
        _changed();
        return false;
    }
    _touchPerm();
    return true;
}

void ReviewScreenState::_onBoardTap(int x, int y)
{
    if (!_onBoard(x, y))
        return;
    const int i = _idx(x, y);
    const bool ctrl = !_args.diagramPage && _hooks.ctrlDown && _hooks.ctrlDown();
    if (!_args.diagramPage && _canOperate()) {
        const qint64 now = Clock::current().monotonicMs();
        // Without an earlier tap the gap is set to about a billion milliseconds, so a first tap
        // cannot pass as the second of a pair.
        const qint64 gap = _lastTapAt ? now - *_lastTapAt : qint64(1) << 30;
        // Taps on one point at 1000 and 1250 ms form a pair, at 1000 and 1301 ms they do not. The
        // first tap has already had its effect; the second confirms if something is held and is
        // otherwise swallowed. Clearing the record makes a third tap the start of a new pair.
        if (_lastTapIdx == i && gap >= 0 && gap <= kDoubleTapMs) {
            _lastTapIdx.reset();
            _lastTapAt.reset();
            if (_held())
                _confirm();
            return;
        }
        _lastTapIdx = i;
        _lastTapAt = now;
    }
    if (ctrl)
        _onCtrlTap(x, y);
    else
        _onTap(x, y);
}

void ReviewScreenState::_onTap(int x, int y)
{
    if (!_onBoard(x, y) || !_mayOperate())
        return;
    const int i = _idx(x, y);
    const QList<Json> seq = _seq();
    const QList<int> board = _sess.boardAt(seq);
    const bool stone = inputStone(board, i) != 0;
    const std::optional<KtMark> mark = _layers.value(_posKey()).contains(i)
        ? std::optional<KtMark>(_layers.value(_posKey()).value(i))
        : std::nullopt;

    if (const std::optional<QString> kind = inputGroupKind(_tool)) {
        if (!stone)
            return;
        // The mark is sent for the whole group when the tapped stone has none or one of another
        // kind; if it already has this kind, the tap selects the marks instead.
        if (!mark || mark->kind != *kind) {
            _sendMark(*kind, _groupPoints(board, x, y));
            return;
        }
        _toggleMarkSel(i, board, true);
        return;
    }
    if (_emptyMarkMode()) {
        if (stone)
            return;
        const QString kind = _tool == u"※" ? u"ST"_s : u"SH"_s;
        if (!mark || mark->kind != kind) {
            _sendKtMark(kind, {Pt{x, y}});
            return;
        }
        _toggleMarkSel(i, board, false);
        return;
    }
    if (_tool == u"p12") {
        if (!stone) {
            _insertTrial(x, y, board);
            return;
        }
        const auto [numbers, base] = _numMapNow(seq, board);
        const std::optional<int> m = numbers.contains(i) ? std::optional<int>(numbers.value(i)) : std::nullopt;
        // Tail stones are picked by their tail number, so move 39 over a base of 37 is 2. Earlier
        // stones can be picked only when _themeIsJissen() holds, by their game number.
        if (m && (*m > base || _themeIsJissen())) {
            _sel.leftClick(*m > base ? *m - base : *m);
            // Moves and marks are not selected together: this clears the marks, and
            // _toggleMarkSel() clears the moves.
            _markSel.clear();
            _clearInsTrace();
            _changed();
            _broadcastView();
            return;
        }
        if (mark)
            _toggleMarkSel(i, board, true);
        _broadcastView();
        return;
    }
    if (_tool == u"AB" || _tool == u"ab") {
        if (stone) {
            _notice = u"英字は空点へ挿入します"_s;
            _changed();
            return;
        }
        if (!mark || mark->kind != u"LB") {
            _sendLabel(_tool == u"AB" ? u"big"_s : u"small"_s, x, y);
            return;
        }
        _toggleMarkSel(i, board, false);
    }
}

// Runs the ordinary tap first and then reads the selection it left. The cursor goes to the highest
// picked number, held within the recorded moves: a pick of 12 with 10 moves gives 10. If the tap
// took back the only pick, the cursor stays.
void ReviewScreenState::_onCtrlTap(int x, int y)
{
    _onTap(x, y);
    const QList<int> picked = _sel.numbers();
    if (!_themeIsJissen() || picked.isEmpty())
        return;
    _cursor = std::clamp<qint64>(picked.last(), 0, _realMoves.size());
    _changed();
    _broadcastView();
}

void ReviewScreenState::_onLongPress(int x, int y)
{
    if (!_onBoard(x, y) || !_mayOperate())
        return;
    const int i = _idx(x, y);
    const QList<Json> seq = _seq();
    const QList<int> board = _sess.boardAt(seq);
    const Layer layer = _layers.value(_posKey());
    if (inputStone(board, i) == 0) {
        if (!layer.contains(i))
            return;
        if (layer.value(i).kind == u"LB")
            _sendLabelDel(x, y);
        else
            _sendDel({Pt{x, y}}, layer.value(i).kind);
        return;
    }
    const auto [numbers, base] = _numMapNow(seq, board);
    // A mark on the stone goes first, for its whole group; the move number is looked at only when
    // there is no mark.
    if (layer.contains(i)) {
        _sendDel(_groupPoints(board, x, y), layer.value(i).kind);
        return;
    }
    if (!numbers.contains(i))
        return;
    const int m = numbers.value(i);
    // A tail number outside the selection goes to _deleteReviewFrom(), while a selected one, or an
    // earlier move, only shortens the selection.
    if (m > base && !_sel.numbers().contains(m - base)) {
        _deleteReviewFrom(m - base);
        return;
    }
    _sel.rightClick(m > base ? m - base : m);
    _changed();
    _broadcastView();
}

QString ReviewScreenState::_nextColor()
{
    return korvane_kentou::nextTrialColor(_seq(), !_sess.setupBlack.isEmpty());
}

void ReviewScreenState::_insertTrial(int x, int y, const QList<int>& board)
{
    if (!_trialActive) {
        _trialActive = true;
        _trialParent = _theme;
        // The cursor is remembered only when the trial starts from the root theme; otherwise the
        // logged entry carries a null "from".
        _trialFrom = _theme == kInputRoot ? std::optional<qint64>(_cursor) : std::nullopt;
        _trial.clear();
    }
    const QString colour = _nextColor();
    // A trial move is not tested against ko.
    const go_rules::PlayResult played = go_rules::play(board, _sess.size, x, y, colour == u"W" ? 2 : 1, -1);
    if (!played.ok) {
        _notice = played.message.value_or(u"着手できません"_s);
        _changed();
        return;
    }
    const Json move = Json::array({kvjson::fromQString(colour), x, y});
    _trial.append(move);
    _insKind = u"moves"_s;
    _notice.clear();
    Json entry = Json::object();
    entry["cat"] = "point";
    entry["mv"] = move;
    entry["from"] = _trialFrom ? Json(*_trialFrom) : Json();
    entry["parent"] = kvjson::fromQString(_trialParent);
    _logEntry(std::move(entry));
    _changed();
    _broadcastView();
}

void ReviewScreenState::_toggleMarkSel(int index, const QList<int>& board, bool group)
{
    const int size = _sess.size;
    _sel.clear();
    _clearInsTrace();
    const Layer layer = _layers.value(_posKey());
    const QString kind = layer.value(index).kind;
    // _sectionForSel() and _subject() read this class to choose the menu section and the wording.
    _markSelKind = kind == u"LB" ? u"lb"_s : kind == u"ST" || kind == u"SH" ? u"st"_s : u"g"_s;
    const QList<Pt> points = group ? _groupPoints(board, index % size, index / size)
                                   : QList<Pt>{Pt{index % size, index / size}};
    QList<int> candidates;
    for (const Pt& p : points)
        if (layer.contains(_idx(p.x, p.y)))
            candidates.append(_idx(p.x, p.y));
    // Only marked points of the group take part. If one of four is selected, the tap selects the
    // other three as well; the next tap, finding all four selected, removes them.
    const bool all = std::all_of(candidates.cbegin(), candidates.cend(), [this](int k) { return _markSel.contains(k); });
    for (const int k : candidates) {
        if (all)
            _markSel.remove(k);
        else
            _markSel.insert(k);
    }
    _changed();
}

QList<Pt> ReviewScreenState::_groupPoints(const QList<int>& board, int x, int y) const
{
    const int size = _sess.size;
    // Ensures that every index used below lies within the list.
    if (!_onBoard(x, y) || board.size() < size * size)
        return {};
    const int c = board[_idx(x, y)];
    // An empty point stands for itself; the empty area around it is not gathered.
    if (c == 0)
        return {Pt{x, y}};
    QList<Pt> result;
    QList<bool> seen(size * size, false);
    QList<Pt> stack{Pt{x, y}};
    seen[_idx(x, y)] = true;
    while (!stack.isEmpty()) {
        const Pt p = stack.takeLast();
        result.append(p);
        for (const Pt n : {Pt{p.x, p.y - 1}, Pt{p.x, p.y + 1}, Pt{p.x - 1, p.y}, Pt{p.x + 1, p.y}}) {
            if (n.x < 0 || n.y < 0 || n.x >= size || n.y >= size)
                continue;
            const int k = _idx(n.x, n.y);
            if (seen[k] || board[k] != c)
                continue;
            // Marked when pushed, not when taken, so a point reached from two neighbours enters
            // the stack once.
            seen[k] = true;
            stack.append(n);
        }
    }
    return result;
}

void ReviewScreenState::_moveToSel()
{
    const QList<int> picked = _sel.numbers();
    // The numbers are in rising order, so the last is the highest pick; without a pick the cursor
    // stays.
    if (!picked.isEmpty())
        _goCursor(picked.last());
}
