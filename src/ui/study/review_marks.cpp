/*
 * Turns requests to mark, letter or delete into edits of the layer kept under the current
 * _posKey(). The senders leave out points off the board, then either send an operation through
 * _sendOp or write the layer, log the edit and call _changed(). _applyEmptyRange chooses between
 * marking and deleting for a rectangle, and _deleteReviewFrom cuts moves off a line instead.
 * _rebuildFromTimeline replays the entries logged here, so their keys must stay the same on both
 * sides.
 */
#include "ui/study/review_screen_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Marks, letters and deletions of a study position. In a room they go out as operations
// carrying the position key and change nothing until the room sends them back (for the
// sender too); without a room they apply at once, and the diagram page logs each.

namespace {

const QString kMarksRoot = u"R"_s;

}  // namespace

Json ReviewScreenState::_pointsJson(const QList<Pt>& points) const
{
    Json list = Json::array();
    for (const Pt& p : points)
        list.push_back(Json::array({p.x, p.y}));
    return list;
}

// Stamps the operation with the position shown at the moment of sending. It uses _client
// unchecked, so callers test it first.
void ReviewScreenState::_sendOp(Json op)
{
    op["pos"] = kvjson::fromQString(_posKey());
    _client->op(op);
}

void ReviewScreenState::_sendMark(const QString& kind, const QList<Pt>& points)
{
    QList<Pt> on;
    for (const Pt& p : points)
        if (_onBoard(p.x, p.y))
            on.append(p);
    _insKind = kind;
    if (_client) {
        Json op = Json::object();
        op["act"] = "mark";
        op["t"] = kvjson::fromQString(kind);
        op["points"] = _pointsJson(on);
        _sendOp(std::move(op));
        return;
    }
    Layer& layer = _layerOf(_posKey());
    for (const Pt& p : on)
        layer.insert(_idx(p.x, p.y), KtMark{kind, {}});
    Json entry = Json::object();
    entry["cat"] = "mark";
    entry["t"] = kvjson::fromQString(kind);
    entry["pts"] = _pointsJson(on);
    _logEntry(std::move(entry));
    _changed();
}

void ReviewScreenState::_sendKtMark(const QString& kind, const QList<Pt>& points)
{
    _sendMark(kind, points);
}

void ReviewScreenState::_sendLabel(const QString& kind, int x, int y)
{
    if (!_onBoard(x, y))
        return;
    const QString insKind = u"lb-"_s + kind;
    // A different kind starts a new run of inserted letters. _sendMark also writes _insKind, so a
    // mark placed between two capitals ends the run too.
    if (_insKind != insKind)
        _insLetters.clear();
    _insKind = insKind;
    if (_client) {
        Json op = Json::object();
        // Only the kind and the point go out: the letter itself is not chosen here when there is a
        // room.
        op["act"] = "label";
        op["kind"] = kvjson::fromQString(kind);
        op["point"] = Json::array({x, y});
        _sendOp(std::move(op));
        return;
    }
    const bool big = kind == u"big";
    int& next = big ? _nextBig : _nextSmall;
    // The counter holds a character code. After Z (90) it stands at 91, and the insert is refused
    // with a notice instead of wrapping round.
    if (next > (big ? 'Z' : 'z')) {
        _notice = big ? u"英大は A〜Z まで"_s : u"英小は a〜z まで"_s;
        _changed();
        return;
    }
    const QString letter = QChar(char16_t(next));
    ++next;
    const int i = _idx(x, y);
    _layerOf(_posKey()).insert(i, KtMark{u"LB"_s, letter});
    _insLetters.append(letter);
    Json entry = Json::object();
    entry["cat"] = "letter";
    entry["i"] = i;
    entry["m"] = Json{{"kind", "LB"}, {"label", kvjson::fromQString(letter)}};
    _logEntry(std::move(entry));
    _changed();
}

void ReviewScreenState::_sendLabelDel(int x, int y)
{
    if (!_onBoard(x, y))
        return;
    if (_client) {
        Json op = Json::object();
        op["act"] = "del_cascade";
        op["point"] = Json::array({x, y});
        _sendOp(std::move(op));
        return;
    }
    // Deleting a letter takes the later ones of the same case with it: with A to E on the board,
    // deleting C removes C, D and E, and the next capital is C again.
    Layer& layer = _layerOf(_posKey());
    const KtMark mark = layer.value(_idx(x, y));
    if (mark.kind != u"LB" || mark.label.isEmpty())
        return;
    const int code = mark.label.front().unicode();
    const bool big = code >= 'A' && code <= 'Z';
    const bool small = code >= 'a' && code <= 'z';
    if (!big && !small)
        return;
    // The upper bound keeps the cases apart: a small letter's code is also above C, but it lies
    // past Z.
    const char16_t last = big ? u'Z' : u'z';
    QList<int> removed;
    // erase() returns the following entry, so the iterator is advanced by hand only in the other
    // branch.
    for (auto it = layer.begin(); it != layer.end();) {
        const QString& label = it->label;
        if (it->kind == u"LB" && label.size() == 1 && label.front().unicode() >= code && label.front().unicode() <= last) {
            removed.append(it.key());
            it = layer.erase(it);
        } else {
            ++it;
        }
    }
    (big ? _nextBig : _nextSmall) = code;
    Json idx = Json::array();
    for (const int k : removed)
        idx.push_back(k);
    Json entry = Json::object();
    entry["cat"] = "letter_del";
    // The entry stores the removed points and the counter's new value, so a replay repeats the
    // result without searching for letters again.
    entry["idx"] = std::move(idx);
    entry["big"] = big;
    entry["small"] = small;
    entry["code"] = code;
    _logEntry(std::move(entry));
    _changed();
}

void ReviewScreenState::_sendDel(const QList<Pt>& points, const QString& kind)
{
    QList<Pt> on;
    for (const Pt& p : points)
        if (_onBoard(p.x, p.y))
            on.append(p);
    if (_client) {
        Json op = Json::object();
        op["act"] = "del";
        op["points"] = _pointsJson(on);
        _sendOp(std::move(op));
        return;
    }
    // Whatever mark lies on a point is removed; kind is only written to the log. The points also
    // leave _markSel, so a deleted mark does not stay selected.
    Layer& layer = _layerOf(_posKey());
    for (const Pt& p : on) {
        layer.remove(_idx(p.x, p.y));
        _markSel.remove(_idx(p.x, p.y));
    }
    Json entry = Json::object();
    entry["cat"] = "del";
    entry["t"] = kvjson::fromQString(kind);
    entry["pts"] = _pointsJson(on);
    _logEntry(std::move(entry));
    _changed();
}

// Works as a toggle over the empty points of a rectangle. If 4 of 6 already carry the kind, the
// other 2 are marked; once all 6 carry it, the next call deletes them.
void ReviewScreenState::_applyEmptyRange(Pt from, Pt to)
{
    if (!_mayOperate())
        return;
    const int size = _sess.size;
    const QString kind = _tool == u"※" ? u"ST"_s : u"SH"_s;
    const QList<int> board = _sess.boardAt(_seq());
    const Layer layer = _layers.value(_posKey());
    // Corners beyond the edge are pulled back onto the board, so the loops stay in range.
    const auto within = [size](int v) { return std::clamp(v, 0, size - 1); };
    QList<Pt> empty;
    QList<Pt> missing;
    for (int y = within(std::min(from.y, to.y)); y <= within(std::max(from.y, to.y)); ++y) {
        for (int x = within(std::min(from.x, to.x)); x <= within(std::max(from.x, to.x)); ++x) {
            int index = x + size * y;
            // The corners are in view coordinates, and the white view is turned by half a circle:
            // on 19 lines, view index 0 is board index 360, which gives the point 18, 18.
            if (_whiteView)
                index = size * size - 1 - index;
            if (index < board.size() && board[index] != 0)
                continue;
            const Pt p{index % size, index / size};
            empty.append(p);
            if (layer.value(index).kind != kind)
                missing.append(p);
        }
    }
    if (empty.isEmpty())
        return;
    if (missing.isEmpty())
        _sendDel(empty, kind);
    else
        _sendKtMark(kind, missing);
}

// Removes move n and everything after it, counting from 1 across the stored line and the trial
// that continues it.
void ReviewScreenState::_deleteReviewFrom(int n)
{
    n = std::max(n, 1);
    int own = 0;
    RefNode* line = nullptr;
    // A trial without _trialFrom continues its parent's last move, so the parent's moves come
    // first in the count. One that branches off elsewhere is counted by itself, with own left at
    // 0, except from the root on the diagram page.
    if (_trialActive && _trialParent != kMarksRoot && !_trialFrom) {
        line = _sess.tree.node(_trialParent);
    } else if (!_trialActive && _theme != kMarksRoot) {
        line = _sess.tree.node(_theme);
    } else if (_args.diagramPage && _trialActive && _trialParent == kMarksRoot) {
        own = _sakuzuExtra(_trialFrom.value_or(_realMoves.size()));
    }
    if (line)
        own = int(line->moves.size());

    std::optional<int> cut;
    // The cut falls inside the stored line, as with n = 3 on a line of 5 moves. The trial hangs on
    // the end of that line, so it goes too.
    if (line && n - 1 < own) {
        cut = _sess.tree.truncateVariation(line->id(), n - 1).fromMove;
        _trial.clear();
        _trialActive = false;
    } else {
        // The cut falls in the trial: with 5 stored moves, 4 trial moves and n = 8, two trial
        // moves stay, numbers 6 and 7. The clamp keeps resize() from ever growing the list.
        _trial.resize(std::clamp<qsizetype>(n - 1 - own, 0, _trial.size()));
    }
    _sel.clear();
    _notice.clear();
    _changed();
    // The room is told only if a stored line was shortened, and with the value the truncation
    // returned.
    if (_client && line && cut)
        _client->deleteVariation(line->id(), *cut);
    _broadcastView();
}
