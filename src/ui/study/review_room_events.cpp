/*
 * Brings what the study room sends into ReviewScreenState: the state of the edit right, typed
 * events, errors and the end of the line. `_onEvent` sorts events by type; a join can carry a
 * whole snapshot, and both "op" events and a snapshot's live view end in `_applyOp`. Incoming
 * texts, ids, moves and marks are held to the limits of study_bounds, and `_tellBound` puts a line
 * in `_notice` when something is cut or refused. A snapshot has to replace the session before its
 * marks and view are read, since those are checked against the new board size and tree.
 */
#include "net/study/study_bounds.h"
#include "ui/study/review_screen_state.h"
#include "util/ai/ai_pro_321.h"
#include "util/text/num_read.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The id of the real game among the themes. A comment on move 12 is keyed "R:12", while one on a
// reference diagram is keyed by the bare id.
const QString kEventRoot = u"R"_s;

const Json* eventMember(const Json& object, const char* key)
{
    return kvjson::member(object, key);
}

bool eventIsTrue(const Json& object, const char* key)
{
    // A strict test: a missing member, 1 or "true" does not count as true.
    const Json* v = eventMember(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

bool eventIsFalse(const Json& object, const char* key)
{
    // Not the opposite of eventIsTrue: for a missing member both answer no. That lets a caller
    // treat a right as granted unless it is plainly refused.
    const Json* v = eventMember(object, key);
    return v && v->is_boolean() && !v->get<bool>();
}

// The text form of a member, empty when absent.
QString eventText(const Json& object, const char* key)
{
    const Json* v = eventMember(object, key);
    return v ? kvjson::textForm(*v) : QString();
}

// The entries of a list member that are lists themselves (moves), up to a line's bound;
// `cut` tells whether more were left out.
QList<Json> eventMoves(const Json& object, const char* key, bool* cut = nullptr)
{
    QList<Json> moves;
    const Json* v = eventMember(object, key);
    if (!v || !v->is_array())
        return moves;
    for (const Json& entry : *v) {
        // The bound counts the moves kept, not the entries read. `cut` is only ever set to true,
        // so the caller has to start it at false.
        if (moves.size() >= study_bounds::kMaxLineMoves) {
            if (cut)
                *cut = true;
            break;
        }
        if (entry.is_array())
            moves.append(entry);
    }
    return moves;
}

// A list member read as whole numbers, unreadable ones as 0, up to a line's bound.
QList<qint64> eventNumbers(const Json& object, const char* key)
{
    QList<qint64> numbers;
    const Json* v = eventMember(object, key);
    if (v && v->is_array())
        for (const Json& entry : *v) {
            if (numbers.size() >= study_bounds::kMaxLineMoves)
                break;
            numbers.append(num_read::asIntOr(entry, 0));
        }
    return numbers;
}

// A move number the study can hold.
std::optional<int> eventMoveNo(const Json& value)
{
    const std::optional<qint64> n = num_read::asIntOrNull(value);
    // Both ends are allowed, 0 and kMaxLineMoves. Checking first makes the narrowing to int below
    // lossless.
    if (!n || *n < 0 || *n > study_bounds::kMaxLineMoves)
        return std::nullopt;
    return int(*n);
}

}  // namespace

void ReviewScreenState::_onSignal(const Json& signal)
{
    if (_gone())
        return;
    // Anything other than "busy", a missing state included, is read as free.
    _sigState = kvjson::stringOr(signal, "state", u"free"_s) == u"busy" ? u"busy"_s : u"free"_s;
    _sigHolder = kvjson::textOrNone(signal, "holder");
    const Json* remaining = eventMember(signal, "remaining");
    // A missing, unreadable or negative time becomes 0.
    _remaining = remaining ? std::max<qint64>(0, num_read::asIntOr(*remaining, 0)) : 0;
    // A free room ends the following of the last holder's view.
    if (_sigState == u"free" && _followOn && !_canOperate()) {
        // The followed place becomes the member's own, so the board stays where the last holder
        // left it instead of jumping back.
        _theme = _followTheme;
        _cursor = _followCursor;
        _followOn = false;
    }
    // Every signal restarts the countdown, whoever holds the right.
    _permTimer.cancel();
    // A free room leaves the timer stopped, as it was cancelled just above.
    if (_sigState == u"busy")
        _restartCountdown([this] { _onRoomTick(); });
    _changed();
}

void ReviewScreenState::_onEvent(const Json& event)
{
    if (_gone())
        return;
    const QString type = kvjson::stringOr(event, "type");
    const bool byMe = kvjson::textOrNone(event, "by") == _args.uid;
    if (type == u"members") {
        _takeMembers(event);
        _changed();
    } else if (type == u"ai_pro") {
        const Json* jobs = eventMember(event, "jobs");
        _onAiPro(jobs ? *jobs : Json());
    } else if (type == u"joined") {
        _onJoined(event);
    } else if (type == u"variation_added") {
        _onVariationAdded(event, byMe);
    } else if (type == u"variation_deleted") {
        const Json* id = eventMember(event, "id");
        if (!id || !id->is_string())
            return;
        const Json* from = eventMember(event, "from_move");
        const QString refId = kvjson::toQString(id->get<std::string>());
        // Too long an id is refused rather than cut, because a shortened id could name another
        // diagram.
        if (refId.size() > study_bounds::kMaxIdChars) {
            _tellBound(KtBound::id);
            _changed();
            return;
        }
        _sess.tree.truncateVariation(refId, from ? num_read::asIntOr(*from, 0) : 0);
        if (!byMe)
            _notice = u"参考図 "_s + refId + u" が編集されました"_s;
        _changed();
    } else if (type == u"comment_set") {
        const Json* moveNo = eventMember(event, "move_no");
        // A missing or out-of-range move number drops the event without a notice.
        const std::optional<int> n = moveNo ? eventMoveNo(*moveNo) : std::nullopt;
        if (!n)
            return;
        const QString key = u"R:"_s + QString::number(*n);
        // When the study has no room for the text, the comment held so far stays as it is.
        if (const std::optional<QString> text = _keepRoomText(key, eventText(event, "text")))
            _sess.comments[*n] = *text;
        // The room has answered for this position, so the waiting menu line is settled and a later
        // refusal must not take it back.
        if (_menuPending && _menuPending->first == key)
            _menuPending.reset();
        _changed();
    } else if (type == u"ref_comment_set") {
        const Json* refId = eventMember(event, "ref_id");
        if (!refId || !refId->is_string())
            return;
        const QString id = kvjson::toQString(refId->get<std::string>());
        if (id.size() > study_bounds::kMaxIdChars) {
            _tellBound(KtBound::id);
            _changed();
            return;
        }
        // The size check comes first: a refused text leaves the node's earlier comment alone.
        if (const std::optional<QString> text = _keepRoomText(id, eventText(event, "text")))
            if (RefNode* node = _sess.tree.node(id))
                node->comment = *text;
        if (_menuPending && _menuPending->first == id)
            _menuPending.reset();
        _changed();
    } else if (type == u"kaiwa") {
        const QString text = eventText(event, "text");
        if (!text.isEmpty()) {
            _appendKaiwa(eventText(event, "by"), text);
            _changed();
        }
    } else if (type == u"moves") {
        bool cut = false;
        const QList<Json> moves = eventMoves(event, "moves", &cut);
        if (cut)
            _tellBound(KtBound::cut);
        // A list shorter than the one held is ignored. With 40 moves known, 38 are passed over,
        // while 40 or 41 are adopted.
        if (moves.size() >= _realMoves.size()) {
            _adoptHonpu(moves);
            _changed();
        }
    } else if (type == u"op") {
        const Json* op = eventMember(event, "op");
        if (op && op->is_object())
            _applyOp(*op);
    }
}

void ReviewScreenState::_onJoined(const Json& event)
{
    _watchOnly = kvjson::stringOr(event, "role") == u"watch";
    // Talking and writing are allowed unless the event says false, whereas the menu-only rule and
    // `_aiProOn` need an explicit true.
    _canKaiwa = !eventIsFalse(event, "can_kaiwa");
    _kaiwaWhy = kvjson::textOrNone(event, "kaiwa_why").value_or(QString()).left(study_bounds::kMaxNoticeChars);
    _canText = !eventIsFalse(event, "can_text");
    _textMenuOnly = eventIsTrue(event, "text_menu_only");
    _aiProOn = eventIsTrue(event, "ai_pro");
    if (_textMenuOnly && !_canText)
        _composer.clear();
    _joinNotice = kvjson::textOrNone(event, "notice").value_or(QString()).left(study_bounds::kMaxNoticeChars);
    _toKaiwa = _watchOnly;
    if (_watchOnly)
        _tab = 5;
    _takeMembers(event);
    // Set after `_takeMembers`, so it replaces a notice about too many members. The snapshot is
    // applied later still, and a bound told there can replace this one.
    if (!_joinNotice.isEmpty())
        _notice = _joinNotice;

    const Json* snapshot = eventMember(event, "snapshot");
    if (snapshot && snapshot->is_object())
        _applySnapshot(*snapshot);
    _changed();
}

void ReviewScreenState::_applySnapshot(const Json& snapshot)
{
    // Just the members the session needs are copied over. Those of the game may be absent, but
    // comments and ref_tree are passed as objects in any case, empty if need be.
    Json map = Json::object();
    const Json* game = eventMember(snapshot, "game");
    if (game && game->is_object())
        for (const char* key : {"size", "setup_black", "setup_white", "moves"})
            if (const Json* v = eventMember(*game, key))
                map[key] = *v;
    for (const char* key : {"comments", "ref_tree"}) {
        const Json* v = eventMember(snapshot, key);
        map[key] = v && v->is_object() ? *v : Json::object();
    }
    // A snapshot the session cannot take is passed over whole: what is shown stays.
    std::optional<KentouSession> sess = KentouSession::load(map);
    if (!sess) {
        _tellBound(KtBound::snapshot);
        return;
    }

    // A snapshot without moves does not wipe a game already held: its moves and setup stones are
    // carried into the new session. A snapshot with moves takes over and puts the cursor at the
    // end.
    if (sess->moves.isEmpty() && !_realMoves.isEmpty()) {
        sess->moves = _realMoves;
        sess->setupBlack += _setupPoints(1);
        sess->setupWhite += _setupPoints(2);
    } else if (!sess->moves.isEmpty()) {
        _realMoves = sess->moves;
        _cursor = _realMoves.size();
    }
    // With no moves and no setup stones from either side, the stones come from the board the
    // screen was opened with.
    if (sess->moves.isEmpty() && sess->setupBlack.isEmpty() && sess->setupWhite.isEmpty() && _realMoves.isEmpty()) {
        sess->setupBlack += _boardPoints(_args.board, 1);
        sess->setupWhite += _boardPoints(_args.board, 2);
    }

    _sess = std::move(*sess);
    _setupFromBoard = _sess.moves.isEmpty() && _realMoves.isEmpty();
    // A member looking at the real game is brought to its last move, but not while following
    // another's view or trying out moves.
    if (!_following() && !_trialActive && _theme == kEventRoot)
        _cursor = _realMoves.size();
    // The snapshot's texts count as the room's events do; one the study cannot hold is
    // left out of the study as well as of the feed.
    for (auto it = _sess.comments.begin(); it != _sess.comments.end();) {
        // `_keepRoomText` charges the difference for a key it has seen, so a second snapshot does
        // not count the same text twice: a cost of 50 replaced by 70 adds 20.
        if (const std::optional<QString> kept = _keepRoomText(u"R:"_s + QString::number(it.key()), it.value())) {
            *it = *kept;
            ++it;
        } else {
            // erase() returns the next entry, which is why the iterator is advanced by hand only
            // when an entry is kept.
            it = _sess.comments.erase(it);
        }
    }
    // A diagram whose comment finds no room stays in the tree with an empty comment. The root is
    // passed over.
    for (RefNode* node : _sess.tree.nodes())
        if (node->id() != kEventRoot && !node->comment.isEmpty())
            node->comment = _keepRoomText(node->id(), node->comment).value_or(QString());

    const Json* symbols = eventMember(snapshot, "symbols");
    if (symbols && symbols->is_object())
        _hydrateSymbols(*symbols);

    const Json* view = eventMember(snapshot, "view");
    if (view && view->is_object()) {
        const Json* signal = eventMember(snapshot, "signal");
        // Read from the snapshot's own signal, not from `_sigState`, which may describe an earlier
        // moment.
        const bool busy = signal && kvjson::stringOr(*signal, "state") == u"busy";
        if (busy && !eventIsTrue(*view, "end")) {
            // A name no member has: the view is never taken for the member's own.
            Json op = *view;
            op["act"] = "kt96";
            op["sub"] = "view";
            // The length is given because the name starts with a NUL, at which a plain C string
            // would end: one NUL and the eight letters make 9.
            op["by"] = std::string("\0snapshot", 9);
            _applyOp(op);
        } else {
            // With nobody's live view to follow, the theme is adopted as the member's own,
            // provided it is the real game or a diagram in the new tree.
            const QString theme = eventText(*view, "theme");
            if (theme == kEventRoot || (!theme.isEmpty() && _sess.tree.node(theme))) {
                _theme = theme;
                _trialActive = false;
                if (theme == kEventRoot) {
                    const Json* cursor = eventMember(*view, "cursor");
                    // A missing or unreadable cursor means the last move. Others are brought into
                    // range: 75 in a game of 60 moves becomes 60.
                    const qint64 at = cursor ? num_read::asIntOr(*cursor, _realMoves.size()) : _realMoves.size();
                    _cursor = std::clamp<qint64>(at, 0, _realMoves.size());
                }
            }
        }
    }

    const Json* kaiwa = eventMember(snapshot, "kaiwa");
    if (kaiwa && kaiwa->is_array()) {
        // The lines, their picks and the picked index belong together and are emptied together.
        // Without a list in the snapshot the talk shown stays.
        _kaiwaLines.clear();
        _kaiwaPicks.clear();
        _kaiwaPicked.reset();
        for (const Json& line : *kaiwa)
            if (line.is_object())
                _appendKaiwa(eventText(line, "by"), eventText(line, "text"));
    }
}

void ReviewScreenState::_onVariationAdded(const Json& event, bool byMe)
{
    const Json* idValue = eventMember(event, "id");
    if (!idValue || !idValue->is_string())
        return;
    const QString id = kvjson::toQString(idValue->get<std::string>());
    if (id.size() > study_bounds::kMaxIdChars) {
        _tellBound(KtBound::id);
        _changed();
        return;
    }
    const Json* parent = eventMember(event, "parent");
    const Json* from = eventMember(event, "from_move");
    std::optional<int> fromMove;
    // A readable number is clamped before it is narrowed to int; an unreadable one leaves
    // `fromMove` unset.
    if (from)
        if (const std::optional<qint64> n = num_read::asIntOrNull(*from))
            fromMove = int(std::clamp<qint64>(*n, -study_bounds::kMaxLineMoves, study_bounds::kMaxLineMoves));
    bool cut = false;
    const QList<Json> moves = eventMoves(event, "moves", &cut);
    // Has to be asked before the node is added, since afterwards the id is known in any case.
    const bool known = _sess.tree.node(id) != nullptr;
    // Without a parent the line hangs from the real game.
    const QString parentId = parent ? kvjson::textForm(*parent) : kEventRoot;
    // An id already in the tree counts as accepted, so the view below can still switch to it, but
    // its moves and comment are left untouched.
    const RefTreeAnswer added =
        known ? RefTreeAnswer{true, id, {}} : _sess.tree.addNodeWithId(id, parentId, moves, {}, fromMove);
    // A line the tree refused is none to show.
    if (added.ok) {
        // The member's own line has come back from the room: the trial it was made from ends and
        // the new diagram is shown. An own line with no commit waiting leaves the view alone.
        if (byMe && _commitPending) {
            _commitPending = false;
            _trial.clear();
            _trialActive = false;
            _theme = id;
            _notice = u"参考図 "_s + id + u" を作成しました"_s;
        } else if (!byMe) {
            // Another member's line takes the viewer to it. Following, trial moves and selections
            // all refer to the place being left, so they are dropped.
            _followOn = false;
            _theme = id;
            _trialActive = false;
            _trial.clear();
            _sel.clear();
            _markSel.clear();
            _clearInsTrace();
            _notice = u"参考図 "_s + id + u" が投稿されました"_s;
        }
    }
    // What was cut or left out is told over the line's own notice. The line comes first:
    // a comment the study has no room for leaves the line bare.
    if (added.ok && !known) {
        // The order of these notices matters, as each replaces the one before: a cut line first,
        // then its comment, then a full tree.
        if (cut)
            _tellBound(KtBound::cut);
        // The false charges the text to the study's total without adding lines to the feed.
        if (const QString comment = eventText(event, "comment"); !comment.isEmpty())
            _sess.tree.node(id)->comment = _keepRoomText(id, comment, false).value_or(QString());
    }
    if (added.full)
        _tellBound(KtBound::lines);
    _changed();
}

void ReviewScreenState::_onError(const QString& text)
{
    if (_gone())
        return;
    _notice = text.left(study_bounds::kMaxNoticeChars);
    // Matched against the whole text as received, not the shortened notice. The wording has to be
    // identical, or the menu line stays in the feed.
    if (text == u"自由会員の方は、メニューで作る文だけを投稿できます。")
        _undoMenuPending();
    _changed();
}

void ReviewScreenState::_undoMenuPending()
{
    if (!_menuPending)
        return;
    // Copied before the reset, which destroys the pair they come from.
    const auto [key, line] = *_menuPending;
    _menuPending.reset();
    // The line is taken back only if it is still the last one under its key; if something else has
    // come after it, the feed is left alone.
    auto it = _feedLines.find(key);
    if (it != _feedLines.end() && !it->isEmpty() && it->last() == line)
        it->removeLast();
}

void ReviewScreenState::_onDenied(const QString& text)
{
    if (_gone() || _deniedShown)
        return;
    // Set before the hook runs, so a further refusal, even one arriving during the hook, is not
    // reported again.
    _deniedShown = true;
    _notice = text.left(study_bounds::kMaxNoticeChars);
    _changed();
    if (_hooks.refused)
        _hooks.refused(_notice);
}

void ReviewScreenState::_onLineEnded(const QString& text)
{
    if (_gone())
        return;
    _notice = text.left(study_bounds::kMaxNoticeChars);
    _changed();
}

bool ReviewScreenState::_roomGone() const
{
    // A screen without a client has no line to lose and is not counted as gone.
    return _client && _client->lineEnded();
}

void ReviewScreenState::_applyOp(const Json& op)
{
    const QString act = kvjson::stringOr(op, "act");
    const QString sub = kvjson::stringOr(op, "sub");
    const bool byMe = kvjson::textOrNone(op, "by") == _args.uid;
    const Json* pos = eventMember(op, "pos");
    // An op without a position applies to the one `_posKey()` gives.
    const QString key = pos ? kvjson::textForm(*pos) : _posKey();
    // A new layer only under a key a position can have, and only as many as positions.
    const bool layerAllowed = _layers.contains(key)
        || (key.size() <= study_bounds::kMaxIdChars && _layers.size() < study_bounds::kMaxPositions);
    // Fetched on demand, after either `layerAllowed` or a lookup of the key has passed, so a
    // refused key gets no layer.
    const auto layer = [&]() -> Layer& { return _layerOf(key); };
    const auto points = [&]() {
        QList<int> found;
        const Json* list = eventMember(op, "points");
        // Points off the board or malformed are left out one by one, and the others still count.
        if (list && list->is_array())
            for (const Json& p : *list)
                if (const std::optional<int> idx = _ptIdx(p))
                    found.append(*idx);
        return found;
    };
    const auto mark = [&](const QString& fallback) {
        const Json* t = eventMember(op, "t");
        // The op's own kind wins; the fallback is CR for a plain mark and ST for the kt96 one.
        const QString kind = t ? _roomCut(kvjson::textForm(*t), study_bounds::kMaxLabelChars, false) : fallback;
        const QList<int> found = points();
        if (found.isEmpty() || !layerAllowed)
            return;
        Layer& marks = layer();
        const KtMark put{kind, {}};
        for (const int idx : found)
            _putRoomMark(marks, idx, put);
    };
    const auto remove = [&]() {
        const QList<int> found = points();
        // Done before the layer is looked up, so a selection on these points goes even when the
        // position has no layer.
        for (const int idx : found)
            _markSel.remove(idx);
        // Without this check a deletion would ask for a layer that has nothing to delete.
        if (!_layers.contains(key))
            return;
        Layer& marks = layer();
        for (const int idx : found)
            _takeRoomMark(marks, idx);
    };

    if (act == u"mark") {
        mark(u"CR"_s);
    } else if (act == u"label") {
        const Json* point = eventMember(op, "point");
        const std::optional<int> idx = point ? _ptIdx(*point) : std::nullopt;
        if (idx && layerAllowed) {
            const QString label = _roomCut(eventText(op, "label"), study_bounds::kMaxLabelChars, false);
            _putRoomMark(layer(), *idx, KtMark{u"LB"_s, label});
            // While `_insKind` begins with "lb-", labels arriving from the room join
            // `_insLetters`, once each and in order of arrival.
            if (!label.isEmpty() && _insKind && _insKind->startsWith(u"lb-") && !_insLetters.contains(label)
                && _insLetters.size() < study_bounds::kMaxSetupPoints)
                _insLetters.append(label);
        }
    } else if (act == u"del" || act == u"del_cascade") {
        remove();
    } else if (act == u"kt96" && sub == u"mark") {
        mark(u"ST"_s);
    } else if (act == u"kt96" && sub == u"del") {
        remove();
    } else if (act == u"kt96" && sub == u"shown") {
        // The sender's own list is not taken over from the room's copy.
        if (byMe)
            return;
        _feedNums.clear();
        // Unreadable entries arrive as 0 and are dropped with the zeros and negatives: 3, "x", 0,
        // 7 leaves 3 and 7.
        for (const qint64 n : eventNumbers(op, "nums"))
            if (n > 0)
                _feedNums.append(int(std::min<qint64>(n, study_bounds::kMaxLineMoves)));
        _feedNumsKey = eventText(op, "key").left(study_bounds::kMaxIdChars);
    } else if (act == u"kt96" && sub == u"view") {
        if (byMe)
            return;
        if (eventIsTrue(op, "end")) {
            // The last followed place is taken over only if a view was being followed; otherwise
            // these fields hold nothing current and the member's own place stays.
            if (_followOn) {
                _theme = _followTheme;
                _cursor = _followCursor;
            }
            _followOn = false;
        } else {
            // The holder's view is kept in fields of its own. `_theme` and `_cursor` are not
            // touched until the following ends.
            _followOn = true;
            _followTheme = kvjson::textOrNone(op, "theme").value_or(kEventRoot).left(study_bounds::kMaxIdChars);
            const Json* cursor = eventMember(op, "cursor");
            _followCursor = cursor ? num_read::asIntOr(*cursor, 0) : 0;
            _followTrialActive = eventIsTrue(op, "trialActive");
            _followTrialParent = kvjson::textOrNone(op, "trialParent").value_or(kEventRoot).left(study_bounds::kMaxIdChars);
            const Json* from = eventMember(op, "trialFrom");
            _followTrialFrom = from ? num_read::asIntOrNull(*from) : std::nullopt;
            _followTrial = eventMoves(op, "trial");
            _followSelNums.clear();
            // Numbers outside the range are moved to its nearest end, not dropped, so the list
            // keeps its length: -3 becomes 0.
            for (const qint64 n : eventNumbers(op, "selNums"))
                _followSelNums.append(int(std::clamp<qint64>(n, 0, study_bounds::kMaxLineMoves)));
        }
    } else {
        // An unknown op changes nothing, so it skips the redraw below.
        return;
    }
    _changed();
}

void ReviewScreenState::_hydrateSymbols(const Json& symbols)
{
    // `_roomMarks` counts the marks in the layers, so the two are emptied together.
    _layers.clear();
    _roomMarks = 0;
    const Json* pos = eventMember(symbols, "pos");
    // Two forms are read: with "pos", one layer for each position key; without it, a single layer
    // that belongs to the start of the real game.
    if (pos && pos->is_object()) {
        for (auto it = pos->begin(); it != pos->end(); ++it) {
            if (_layers.size() >= study_bounds::kMaxPositions)
                break;
            if (it.value().is_object())
                _hydrateLayer(kvjson::toQString(it.key()), it.value());
        }
    } else {
        _hydrateLayer(u"R:0"_s, symbols);
    }
    _changed();
}

void ReviewScreenState::_hydrateLayer(const QString& key, const Json& map)
{
    const Json* symbols = eventMember(map, "symbols");
    if (!symbols || !symbols->is_object())
        return;
    if (key.size() > study_bounds::kMaxIdChars)
        return;
    Layer& layer = _layerOf(key);
    // The marks about to be cleared leave the count first, because `_putRoomMark` counts the new
    // ones again.
    _roomMarks = std::max<qsizetype>(0, _roomMarks - layer.size());
    layer.clear();
    // The kinds taken without a label. LB is handled apart with its text, and other kinds are
    // skipped.
    static const QStringList plain{u"CR"_s, u"SQ"_s, u"TR"_s, u"MA"_s, u"ST"_s, u"SH"_s};
    const int size = _sess.size;
    for (auto it = symbols->begin(); it != symbols->end(); ++it) {
        // Keys have the form "x,y". One with more or fewer parts, a non-number or a point off the
        // board is skipped, and the rest of the layer is still read.
        const QStringList parts = kvjson::toQString(it.key()).split(u',');
        if (parts.size() != 2 || !it.value().is_object())
            continue;
        bool okX = false;
        bool okY = false;
        const int x = parts[0].toInt(&okX);
        const int y = parts[1].toInt(&okY);
        if (!okX || !okY || x < 0 || y < 0 || x >= size || y >= size)
            continue;
        const QString kind = kvjson::stringOr(it.value(), "t");
        if (kind == u"LB")
            _putRoomMark(layer, x + y * size,
                         KtMark{kind, _roomCut(eventText(it.value(), "label"), study_bounds::kMaxLabelChars, false)});
        else if (plain.contains(kind))
            _putRoomMark(layer, x + y * size, KtMark{kind, {}});
    }
}

std::optional<int> ReviewScreenState::_ptIdx(const Json& value) const
{
    // Both coordinates have to be JSON numbers, so digits in a string are refused. Entries after
    // the second are ignored.
    if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number())
        return std::nullopt;
    const std::optional<qint64> x = num_read::asIntOrNull(value[0]);
    const std::optional<qint64> y = num_read::asIntOrNull(value[1]);
    const int size = _sess.size;
    if (!x || !y || *x < 0 || *y < 0 || *x >= size || *y >= size)
        return std::nullopt;
    // Points are numbered row by row from 0: on a board of size 9, [2, 1] gives 2 + 1 * 9 = 11.
    // `_hydrateLayer` uses the same numbering.
    return int(*x + *y * size);
}

void ReviewScreenState::_onAiPro(const Json& jobs)
{
    const ai_pro_321::KvAiProSummary summary = ai_pro_321::kvAiProSummary(jobs);
    // Both are read before they are overwritten, as the notices depend on the change since the
    // last report.
    const int before = _aiProRunning;
    const bool first = !_aiProSeen;
    _aiProRunning = summary.running;
    _aiProSeen = true;
    QString notice;
    // The first report just sets the starting point, so jobs already running or finished by then
    // are not announced as news.
    if (!first) {
        // A new finished id comes before a higher running count, so one report gives one notice at
        // most. Going from 1 to 2 running announces a start; going back to 1 by itself announces
        // nothing.
        if (summary.newestDoneId && summary.newestDoneId != _aiProDoneId)
            notice = u"合同の AI 検討の答えができました（［AI（合同）］でご覧になれます）。"_s;
        else if (summary.running > before)
            notice = u"合同の AI 検討が始まりました（［AI（合同）］でご覧になれます）。"_s;
    }
    _aiProDoneId = summary.newestDoneId;
    _changed();
    if (!notice.isEmpty() && !_gone() && _hooks.snack)
        _hooks.snack(notice);
}

void ReviewScreenState::_takeMembers(const Json& event)
{
    const Json* members = eventMember(event, "members");
    // Exactly kMaxMembers still counts as fitting and is read whole.
    if (members && members->is_array() && qsizetype(members->size()) > study_bounds::kMaxMembers) {
        // Only the members shown are read.
        _members = review_275::ktParseMembers(
            Json(members->begin(), members->begin() + study_bounds::kMaxMembers));
        _tellBound(KtBound::members);
    } else {
        _members = review_275::ktParseMembers(members ? *members : Json());
    }
    for (review_275::KtMember& member : _members)
        member.name = _roomCut(member.name, study_bounds::kMaxNameChars);
}

void ReviewScreenState::_appendKaiwa(const QString& by, const QString& text)
{
    const QString name = _roomCut(by, study_bounds::kMaxNameChars);
    const QString line = _roomCut(text, study_bounds::kMaxTalkChars);
    _kaiwaLines.append(name + u"："_s + line);
    // `_kaiwaLines` and `_kaiwaPicks` share their indexes, so whatever adds to or removes from one
    // has to do the same to the other.
    _kaiwaPicks.append(KvReportPick{name, line});
    // The oldest lines go; a pick moves with its line.
    const qsizetype over = _kaiwaLines.size() - study_bounds::kMaxTalkLines;
    if (over > 0) {
        _tellBound(KtBound::talk);
        _kaiwaLines.remove(0, over);
        _kaiwaPicks.remove(0, over);
        if (_kaiwaPicked)
            _kaiwaPicked = *_kaiwaPicked >= over ? std::optional<int>(*_kaiwaPicked - int(over)) : std::nullopt;
    }
}

void ReviewScreenState::_clearInsTrace()
{
    // Letters and numbers collected under one kind have no meaning for the next, so the three are
    // reset together.
    _insKind.reset();
    _insLetters.clear();
    _insNums.clear();
}
