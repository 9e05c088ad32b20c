/*
 * Answers which operation buttons show and work, moves the cursor and the theme, and keeps the
 * diagram page's edit log. Each jump clears the selection, then calls _changed() and
 * _broadcastView(). _logEntry appends edits to _timeline; _delRestore moves entries of the
 * category in _delCat between _timeline and _undone, after which _rebuildFromTimeline replays what
 * is left to make the layer, the trial line and the letter counters anew. An edit that was not
 * logged is therefore lost when its layer is rebuilt.
 */
#include "net/study/review_refs.h"
#include "ui/study/review_screen_state.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <utility>
#include <climits>

using namespace Qt::StringLiterals;

// The operations box's side of the state: which of its buttons show and answer, the move
// counter, the moves in the real game and among the reference diagrams, and the diagram
// page's edit log with its delete-and-restore by category.

namespace {

const QString kNavRoot = u"R"_s;

// Accepts a colour as "W" or "w" or as the integer 2; anything else counts as not white.
bool navIsWhite(const Json& colour)
{
    if (colour.is_string()) {
        const std::string& s = colour.get_ref<const std::string&>();
        return s == "W" || s == "w";
    }
    return colour.is_number_integer() && colour.get<qint64>() == 2;
}

// A number of a log entry read leniently.
int navInt(const Json& entry, const char* key, int fallback)
{
    // A missing or unreadable value gives the fallback, and one beyond int is held at its limit
    // instead of wrapping.
    const Json* v = kvjson::member(entry, key);
    const std::optional<qint64> n = v ? num_read::asIntOrNull(*v) : std::nullopt;
    return n ? int(std::clamp<qint64>(*n, INT_MIN, INT_MAX)) : fallback;
}

bool navTrue(const Json& entry, const char* key)
{
    const Json* v = kvjson::member(entry, key);
    return v && v->is_boolean() && v->get<bool>();
}

// The [x, y] entries of a list member, unreadable parts read as 0.
QList<Pt> navPoints(const Json& entry, const char* key)
{
    QList<Pt> points;
    const Json* list = kvjson::member(entry, key);
    if (!list || !list->is_array())
        return points;
    for (const Json& p : *list) {
        const Json none;
        const Json& x = p.is_array() && p.size() > 0 ? p[0] : none;
        const Json& y = p.is_array() && p.size() > 1 ? p[1] : none;
        const auto read = [](const Json& v) {
            const std::optional<qint64> n = num_read::asIntOrNull(v);
            // Coordinates are bounded before narrowing, so a huge value stays off the board
            // instead of wrapping onto it. Callers drop such points with _onBoard.
            return n ? int(std::clamp<qint64>(*n, -1, kMaxBoardLines)) : 0;
        };
        points.append(Pt{read(x), read(y)});
    }
    return points;
}

}  // namespace

QList<KtOpsButton> ReviewScreenState::_opsFirstLine() const
{
    const bool diagram = _args.diagramPage;
    const bool selection = !_sel.numbers().isEmpty();
    // Each entry has a label and two flags, whether the button shows and whether it answers.
    // 参考図を送る can thus show without answering, either while a sending runs or when only
    // showRefsButton is set.
    return {
        {_postgame() ? u"最終"_s : u"更新"_s, true, true},
        {u"移動"_s, true, _canOperate() && selection && _themeIsJissen()},
        {u"投稿"_s, diagram, diagram},
        {u"変化"_s, true, _canOperate() && selection},
        {u"作図"_s, !diagram, !_watchOnly},
        {u"再生"_s, true, !diagram},
        {u"AI検討"_s, _aiOn, true},
        {_aiProRunning >= 1 ? u"AI（合同）読み中"_s : u"AI（合同）"_s, _aiProOn && _args.apiBase && !diagram, true},
        {u"SGF"_s, true, _args.sgfAllowed},
        {u"参考図を送る"_s, _args.mailRefs.has_value() || _args.showRefsButton,
         _args.mailRefs.has_value() && !_mailRefsSending},
        {u"終了"_s, true, true},
        {u"接続詞"_s, true, _conjEnabled()},
    };
}

bool ReviewScreenState::_navEnabled() const
{
    return _canOperate() && _themeIsJissen();
}

QString ReviewScreenState::_counterText()
{
    // Pads to three digits, so 7 reads 007; longer numbers are not cut.
    return QString::number(_seq().size()).rightJustified(3, u'0');
}

bool ReviewScreenState::_counterWhite()
{
    const QList<Json> seq = _seq();
    // The colour is the first element of a move. An empty sequence or a malformed last move counts
    // as not white.
    if (seq.isEmpty() || !seq.last().is_array() || seq.last().empty())
        return false;
    return navIsWhite(seq.last()[0]);
}

void ReviewScreenState::_goCursor(qint64 n)
{
    if (!_themeIsJissen())
        return;
    _sel.clear();
    _clearInsTrace();
    // Callers may overshoot: in a game of 120 moves, 125 stops at 120 and -3 at 0.
    _cursor = std::clamp<qint64>(n, 0, _realMoves.size());
    _changed();
    _broadcastView();
}

void ReviewScreenState::_toJissen()
{
    // The node has to be looked up before _theme is overwritten. A diagram that branched at move
    // 45 returns to move 45; one without a branch move returns to the end of the game.
    const RefNode* node = _sess.tree.node(_theme);
    const qint64 at = node && node->fromMove ? *node->fromMove : _realMoves.size();
    _theme = kNavRoot;
    _trialActive = false;
    _sel.clear();
    _cursor = std::clamp<qint64>(at, 0, _realMoves.size());
    _changed();
    _broadcastView();
}

void ReviewScreenState::_refNav(const QString& direction)
{
    const RefTree& tree = _sess.tree;
    std::optional<QString> target;
    if (direction == u"up")
        target = tree.upFirst(_theme);
    else if (direction == u"first")
        target = tree.sameFirst(_theme);
    else if (direction == u"last")
        target = tree.sameLast(_theme);
    else if (direction == u"down")
        target = tree.downFirst(_theme);
    // An unknown direction or a missing neighbour leaves everything as it is, the open trial
    // included.
    if (!target || !tree.node(*target))
        return;
    _theme = *target;
    _trialActive = false;
    _trial.clear();
    _sel.clear();
    _clearInsTrace();
    _changed();
    _broadcastView();
}

// ---- the diagram page's log ----

void ReviewScreenState::_logEntry(Json entry)
{
    // The check sits here so that the mark and letter senders can log without testing the page
    // themselves.
    if (!_args.diagramPage)
        return;
    _timeline.append(std::move(entry));
    // A new edit ends the chance to restore, for entries of every category and not just its own.
    _undone.clear();
}

// Entries of the kinds del and letter_del match no category, so _delRestore leaves them in the
// timeline and they take part in each replay.
bool ReviewScreenState::_catMatch(const QString& cat) const
{
    if (_delCat == u"着点")
        return cat == u"point";
    if (_delCat == u"英字")
        return cat == u"letter";
    if (_delCat == u"英字&印")
        return cat == u"letter" || cat == u"mark";
    if (_delCat == u"印")
        return cat == u"mark";
    return false;
}

void ReviewScreenState::_delRestore(int n)
{
    const auto catOf = [](const Json& entry) { return kvjson::stringOr(entry, "cat"); };
    if (n < 0) {
        int moved = 0;
        // Walks from the newest entry back, so takeAt() does not shift the entries still to be
        // visited. With p1, m1, p2, p3 logged, 着点 chosen and n = -2, p3 and then p2 move to
        // _undone.
        for (qsizetype i = _timeline.size() - 1; i >= 0 && moved < -qint64(n); --i) {
            if (!_catMatch(catOf(_timeline[i])))
                continue;
            _undone.append(_timeline.takeAt(i));
            ++moved;
        }
    } else if (n > 0) {
        int moved = 0;
        // The entry taken back last sits at the end of _undone and returns first: after the
        // example above, n = 1 brings back p2 and leaves p3.
        for (qsizetype i = _undone.size() - 1; i >= 0 && moved < n; --i) {
            if (!_catMatch(catOf(_undone[i])))
                continue;
            _timeline.append(_undone.takeAt(i));
            ++moved;
        }
    }
    _rebuildFromTimeline();
    _changed();
}

void ReviewScreenState::_rebuildFromTimeline()
{
    const int size = _sess.size;
    _layerOf(_posKey()).clear();
    _trial.clear();
    // Both counters start over and are raised by the letters replayed below, so taking back the
    // newest letter frees it for reuse.
    _nextBig = 'A';
    _nextSmall = 'a';
    _trialActive = false;
    for (const Json& entry : std::as_const(_timeline)) {
        // Looked up for each entry and not once before the loop: point entries change the trial as
        // they replay, and a mark belongs to the position reached at its step.
        Layer& layer = _layerOf(_posKey());
        const QString cat = kvjson::stringOr(entry, "cat");
        if (cat == u"point" && navTrue(entry, "change")) {
            // 変化: the line starts anew from its entry.
            _trialActive = true;
            _trialParent = kvjson::textOrNone(entry, "parent").value_or(kNavRoot);
            const Json* from = kvjson::member(entry, "from");
            _trialFrom = from ? num_read::asIntOrNull(*from) : std::nullopt;
            _trial.clear();
            if (const Json* moves = kvjson::member(entry, "moves"); moves && moves->is_array())
                for (const Json& mv : *moves)
                    _trial.append(mv);
        } else if (cat == u"point") {
            // A plain point adds its move to the trial already built, without clearing it; only a
            // change entry starts the line afresh.
            _trialActive = true;
            _trialParent = kvjson::textOrNone(entry, "parent").value_or(kNavRoot);
            // Without a "from" member the line starts at the cursor. One that is present but
            // unreadable leaves _trialFrom unset instead.
            if (const Json* from = kvjson::member(entry, "from"))
                _trialFrom = num_read::asIntOrNull(*from);
            else
                _trialFrom = _cursor;
            if (const Json* mv = kvjson::member(entry, "mv"))
                _trial.append(*mv);
        } else if (cat == u"letter") {
            const int i = navInt(entry, "i", 0);
            const Json* m = kvjson::member(entry, "m");
            const QString label = m ? kvjson::stringOr(*m, "label") : QString();
            // A point outside the board is not drawn, though its letter still moves the counter
            // below.
            if (i >= 0 && i < size * size)
                layer.insert(i, KtMark{m ? kvjson::stringOr(*m, "kind", u"LB"_s) : u"LB"_s, label});
            if (!label.isEmpty()) {
                const int c = label.front().unicode();
                int& next = c < 'a' ? _nextBig : _nextSmall;
                // The larger value wins, so the counter never falls behind a letter in use: C (67)
                // sets it to 68, and a later A leaves it there.
                next = std::max(next, c + 1);
            }
        } else if (cat == u"mark") {
            const QString kind = kvjson::stringOr(entry, "t");
            for (const Pt& p : navPoints(entry, "pts"))
                if (_onBoard(p.x, p.y))
                    layer.insert(_idx(p.x, p.y), KtMark{kind, {}});
        } else if (cat == u"del") {
            for (const Pt& p : navPoints(entry, "pts"))
                if (_onBoard(p.x, p.y))
                    layer.remove(_idx(p.x, p.y));
        } else if (cat == u"letter_del") {
            // An unreadable index becomes -1, a key that no board point has, so nothing is removed
            // for it.
            if (const Json* idx = kvjson::member(entry, "idx"); idx && idx->is_array())
                for (const Json& k : *idx)
                    layer.remove(int(std::clamp<qint64>(num_read::asIntOrNull(k).value_or(-1), -1, INT_MAX)));
            const int code = navInt(entry, "code", 0);
            // Assigned outright, since the counter must go down here: after A to E it stands at F,
            // and deleting from C puts it back to C.
            if (navTrue(entry, "big"))
                _nextBig = code;
            if (navTrue(entry, "small"))
                _nextSmall = code;
        }
    }
}
