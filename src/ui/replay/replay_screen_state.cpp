/*
 * Computes what a replay page shows, with no widgets: the page supplies hooks, and each recomputed
 * position ends in the changed hook. The line walked is the real game or, once _refId names a
 * figure of the study's tree, that figure's sequence, and _cursor counts the moves of it already
 * played. Buttons, the timer and room events alter fields such as _cursor, _refId and _trial, then
 * _rebuild replays the line from the setup stones, lays the trial moves on top and redraws.
 * initState must run after construction to set the cursor and the subscriptions, and dispose ends
 * the timer and the subscriptions.
 */
#include "ui/replay/replay_screen_state.h"

#include "engine/go_rules.h"
#include "messages/kt_msg.h"
#include "net/ai/kv_ai_client.h"
#include "net/ai/kv_ai_state.h"
#include "net/study/kentou_client.h"
#include "net/study/kentou_session.h"
#include "net/study/review_refs.h"
#include "net/study/study_bounds.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The id of the tree's root, which stands for the real game; an empty _refId means the same.
const QString kReplayRoot = u"R"_s;

// Accepts both spellings of a colour, the letter W in either case and the integer 2; everything
// else, null included, reads as black.
bool replayIsWhite(const Json& colour)
{
    if (colour.is_string()) {
        const std::string& c = colour.get_ref<const std::string&>();
        return c == "W" || c == "w";
    }
    return colour.is_number_integer() && colour.get<qint64>() == 2;
}

// A missing member comes back as null, so a move without "x" or "y" is later read as a pass.
Json replayPart(const Json& value, const char* key)
{
    const Json* v = kvjson::member(value, key);
    return v ? *v : Json();
}

// A coordinate of a move: none for a pass (null) and for what is no whole number; one
// beyond the board's reach is kept off the board.
std::optional<int> replayCoordinate(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const std::optional<qint64> n = num_read::asIntOrNull(value);
    if (!n)
        return std::nullopt;
    // Clamping comes before the narrowing to int; otherwise a value such as 2^32 + 3 could wrap to
    // 3 and land on the board.
    return int(std::clamp<qint64>(*n, -1, study_bounds::kMaxBoardSize));
}

// The number of points of a board of that size; 0 for a size no board has.
int replayPoints(int size)
{
    // The range is tested before the product, so an absurd size can neither overflow nor ask for a
    // huge board; 0 leads to an empty one.
    return size >= study_bounds::kMinBoardSize && size <= study_bounds::kMaxBoardSize ? size * size : 0;
}

}  // namespace

const QList<double>& ReplayScreenState::speeds()
{
    static const QList<double> values{0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};
    return values;
}

// Stores its inputs and nothing more: the board stays empty and no event is heard until initState
// runs.
ReplayScreenState::ReplayScreenState(ReplayScreenArgs args, ReplayScreenHooks hooks, QObject* parent)
    : QObject(parent), _args(std::move(args)), _hooks(std::move(hooks))
{
}

ReplayScreenState::~ReplayScreenState()
{
    dispose();
}

void ReplayScreenState::initState()
{
    _whiteView = _args.whiteView;
    if (_args.client) {
        // Queued delivery runs the handlers from the event loop instead of inside the client's
        // emit. A call already queued can still arrive after a disconnect, which is why both
        // handlers ask _gone first.
        const auto q = Qt::QueuedConnection;
        _eventSub = connect(_args.client, &KentouClient::events, this, [this](const Json& event) {
            if (!_gone())
                _onClientEvent(event);
        }, q);
        _errorSub = connect(_args.client, &KentouClient::errors, this, [this](const QString& text) {
            if (_gone())
                return;
            _note = text;
            _changed();
        }, q);
    }
    // The cursor has to be set before the rebuild, which plays up to it. The changed hook already
    // fires within this call, so the page must be ready to redraw by then.
    _cursor = _realLength();
    _rebuild();
    if (_args.aiRef && _args.apiBase && !_args.apiBase->isEmpty()) {
        // The answer arrives later, with this object as its context; until then, and when the
        // service is off, _aiOn stays false.
        KvAiState::enabledFor(KvAiClient(*_args.apiBase, _args.token)).then(this, [this](const bool& on) {
            if (!on || _gone())
                return;
            _aiOn = true;
            _changed();
        });
    }
}

void ReplayScreenState::dispose()
{
    // Makes a second call harmless, since the destructor calls this again after a page that has
    // disposed of the state itself.
    if (_disposed)
        return;
    _disposed = true;
    _autoTimer.cancel();
    disconnect(_eventSub);
    disconnect(_errorSub);
}

bool ReplayScreenState::_gone() const
{
    // Without a shown hook, the state counts as present until dispose.
    return _disposed || (_hooks.shown && !_hooks.shown());
}

void ReplayScreenState::_changed()
{
    if (_hooks.changed)
        _hooks.changed();
}

int ReplayScreenState::_realLength() const
{
    return int(_args.session ? _args.session->moves.size() : _args.moves.size());
}

// ---- the line and the position ----

QList<Json> ReplayScreenState::_effMoves() const
{
    if (!_args.session)
        return _args.moves;
    const KentouSession& session = *_args.session;
    QList<Json> lines = session.moves;
    // An id for which the session has no sequence falls back to the real game instead of an empty
    // line.
    if (_figureShown())
        lines = session.variationSequence(*_refId).value_or(session.moves);
    QList<Json> maps;
    maps.reserve(lines.size());
    for (const Json& move : lines) {
        const bool list = move.is_array();
        const auto at = [&](std::size_t i) { return list && move.size() > i ? move[i] : Json(); };
        // Turns the session's [colour, x, y] into the replay's form: [2, 3, 4] becomes {"color":
        // "W", "x": 3, "y": 4}. Entries that are missing or no list give null coordinates, hence a
        // pass, so the count of moves and the cursor's numbering stay intact.
        maps.append(Json{{"color", replayIsWhite(at(0)) ? "W" : "B"}, {"x", at(1)}, {"y", at(2)}});
    }
    return maps;
}

// The length of the line now walked, so it changes with _refId; code that switches figures must
// set _refId before asking for it.
int ReplayScreenState::_max() const
{
    return int(_effMoves().size());
}

RefTree* ReplayScreenState::_tree() const
{
    return _args.session ? &_args.session->tree : nullptr;
}

const QMap<int, QString>& ReplayScreenState::_comments() const
{
    return _args.session ? _args.session->comments : _args.comments;
}

// Replays everything up to the cursor on a fresh board, then the trial moves, and ends with a
// redraw. Fields that should show at once must therefore be set before the call.
void ReplayScreenState::_rebuild()
{
    const int size = _args.size;
    const int points = replayPoints(size);
    QList<int> board(points, 0);
    if (!_args.session) {
        // A setup list shorter than the board leaves the remaining points empty, and a longer one
        // is cut off at the board's last point.
        if (_args.setupBoard)
            std::copy_n(_args.setupBoard->cbegin(), std::min<qsizetype>(points, _args.setupBoard->size()),
                        board.begin());
    } else if (std::optional<QList<int>> setup = _args.session->setupAsBoard(); setup && setup->size() == points) {
        board = std::move(*setup);
    }
    _lastMove = -1;
    int ko = -1;
    const auto playOne = [&](const Json& xv, const Json& yv, bool white) {
        const std::optional<int> x = replayCoordinate(xv);
        const std::optional<int> y = replayCoordinate(yv);
        if (!x || !y) {
            // A pass lifts the ko ban but leaves _lastMove on the stone played before it.
            ko = -1;
            return;
        }
        const go_rules::PlayResult played = go_rules::play(board, size, *x, *y, white ? 2 : 1, ko);
        // A refused move is skipped: board, ko point and last move stay as they were, and the
        // replay goes on with the next one.
        if (!played.ok || !played.board)
            return;
        board = *played.board;
        ko = played.koPoint;
        // The index runs along the rows: x 3, y 2 on a 19 board gives 3 + 19 × 2 = 41.
        _lastMove = *x + size * *y;
    };
    const QList<Json> moves = _effMoves();
    const qsizetype shown = std::clamp<qint64>(_cursor, 0, moves.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const Json& m = moves[i];
        const Json colour = replayPart(m, "color");
        // Only "B" is black in the replay's own moves.
        playOne(replayPart(m, "x"), replayPart(m, "y"), !(colour.is_string() && colour == "B"));
    }
    // The trial moves continue from the ko state the line left behind, so a forbidden recapture is
    // refused for them too.
    if (_trialOn) {
        for (const Json& t : _trial) {
            const bool list = t.is_array();
            const auto at = [&](std::size_t i) { return list && t.size() > i ? t[i] : Json(); };
            playOne(at(1), at(2), replayIsWhite(at(0)));
        }
    }
    _koPoint = ko;
    _board = std::move(board);
    _changed();
}

void ReplayScreenState::_go(qint64 n)
{
    // Trial stones belong to the position being left, so they go before the cursor moves.
    // Automatic play steps through here as well and drops them in the same way.
    _discardTrialIfAny(u"局面移動"_s);
    _cursor = std::clamp<qint64>(n, 0, _max());
    _rebuild();
}

// Clears the moves and leaves a note, but does not redraw and leaves trial mode as it is; the
// caller has to rebuild afterwards. With no trial moves the present note survives.
void ReplayScreenState::_discardTrialIfAny(const QString& reason)
{
    if (_trial.isEmpty())
        return;
    _trial.clear();
    _note = u"試し打ちを破棄しました（"_s + reason + u"）"_s;
}

// Jumps to the nearest commented position strictly after or before the cursor: with comments at 5,
// 12 and 30 and the cursor on 12, forward gives 30 and back gives 5. With none on that side
// nothing happens.
void ReplayScreenState::_commentMove(bool forward)
{
    const QList<int> keys = _comments().keys();  // ascending
    std::optional<int> target;
    if (forward) {
        const auto it = std::upper_bound(keys.cbegin(), keys.cend(), _cursor);
        if (it != keys.cend())
            target = *it;
    } else {
        const auto it = std::lower_bound(keys.cbegin(), keys.cend(), _cursor);
        if (it != keys.cbegin())
            target = *std::prev(it);
    }
    if (target)
        _go(*target);
}

// ---- reference figures ----

bool ReplayScreenState::_figureShown() const
{
    return _refId && *_refId != kReplayRoot;
}

int ReplayScreenState::_figureOwnMoves() const
{
    const RefTree* tree = _tree();
    const RefNode* node = tree && _figureShown() ? tree->node(*_refId) : nullptr;
    return node ? int(node->moves.size()) : 0;
}

int ReplayScreenState::_refInitCursor() const
{
    if (!_figureShown())
        return int(_cursor);
    const int max = _max();
    // A figure's own moves are the tail of its line, so this is the position just before the first
    // of them: a line of 46 moves with 6 of its own starts at 40.
    return std::clamp(max - _figureOwnMoves(), 0, max);
}

void ReplayScreenState::_setRefFromStart(bool on)
{
    _refFromStart = on;
    if (_figureShown())
        _cursor = on ? _refInitCursor() : _max();
    _rebuild();
}

void ReplayScreenState::_refNav(const QString& direction)
{
    const RefTree* tree = _tree();
    if (!tree)
        return;
    const QString from = _refId.value_or(kReplayRoot);
    std::optional<QString> target;
    if (direction == u"up")
        target = tree->upFirst(from);
    else if (direction == u"first")
        target = tree->sameFirst(from);
    else if (direction == u"last")
        target = tree->sameLast(from);
    else if (direction == u"down")
        target = tree->downFirst(from);
    else if (direction == u"prev" || direction == u"next") {
        // Siblings are walked by their index under the common parent, without wrapping round; at
        // either end, and at a node without a parent, no target is found and the screen stays as
        // it is.
        const RefNode* node = tree->node(from);
        const RefNode* parent = node ? node->parent() : nullptr;
        if (parent) {
            const qsizetype at = parent->children().indexOf(node);
            const qsizetype to = at + (direction == u"next" ? 1 : -1);
            if (to >= 0 && to < parent->children().size())
                target = parent->children()[to]->id();
        }
    }
    if (!target)
        return;
    _discardTrialIfAny(u"参考図切替"_s);
    // The id changes first because _refInitCursor and _max both read it. Choosing a figure by hand
    // also cancels the pending return of an automatic detour.
    _refId = *target;
    _detourReturn.reset();
    _cursor = _refFromStart ? _refInitCursor() : _max();
    _rebuild();
}

// Collects the positions of the real game where a figure branches off. Figures hanging from other
// figures are left out, and one without a starting move counts as branching at the game's end.
QSet<int> ReplayScreenState::_branchPoints() const
{
    QSet<int> points;
    const RefTree* tree = _tree();
    if (!tree)
        return points;
    for (const RefNode* node : tree->nodes())
        if (node->parent() == &tree->root())
            points.insert(node->fromMove.value_or(_realLength()));
    return points;
}

// Uses the same rule as _branchPoints; when several figures leave from one position, the first in
// the tree's node order is returned.
std::optional<QString> ReplayScreenState::_refAt(int n) const
{
    const RefTree* tree = _tree();
    if (!tree)
        return std::nullopt;
    for (const RefNode* node : tree->nodes())
        if (node->parent() == &tree->root() && node->fromMove.value_or(_realLength()) == n)
            return node->id();
    return std::nullopt;
}

// ---- automatic play ----

void ReplayScreenState::_toggleAuto()
{
    if (_autoRunning()) {
        _stopAuto();
        return;
    }
    // Seconds become milliseconds, 1.5 giving 1500. The period is fixed when the timer starts, so
    // a later change of _speed has no effect on a timer already running.
    const qint64 period = std::max<qint64>(1, std::llround(_speed * 1000));
    _autoTimer = Clock::current().periodic(period, this, [this] { _tick(); });
    _changed();
}

void ReplayScreenState::_stopAuto()
{
    _autoTimer.cancel();
    _changed();
}

// One step of automatic play. With _includeRefs set and a figure of 3 moves leaving at 40,
// reaching 40 switches to the figure, the next ticks show 41, 42 and 43, another returns to 40 of
// the real game, and the one after goes on to 41.
void ReplayScreenState::_tick()
{
    // This must precede the plain end test, which would stop play at the figure's last move. Both
    // fields are reset before _go so that it clamps to the real game's length, and the early
    // return keeps the same figure from being entered again.
    if (_detourReturn && _cursor >= _max()) {
        const qint64 back = *_detourReturn;
        _detourReturn.reset();
        _refId.reset();
        _go(back);
        return;
    }
    if (_cursor >= _max()) {
        _stopAuto();
        return;
    }
    _go(_cursor + 1);
    if (!_figureShown() && _branchPoints().contains(int(_cursor))) {
        // A detour takes precedence over stopping: when a figure is entered here, neither
        // _stopAtRef nor _stopAtComment is looked at for this position.
        const std::optional<QString> figure = _includeRefs && !_detourReturn ? _refAt(int(_cursor)) : std::nullopt;
        if (figure) {
            _detourReturn = _cursor;
            _refId = *figure;
            _rebuild();
            return;
        }
        if (_stopAtRef) {
            _stopAuto();
            return;
        }
    }
    if (_stopAtComment && _comments().contains(int(_cursor)))
        _stopAuto();
}

// ---- the rows of the 再生 tab ----

std::pair<int, int> ReplayScreenState::_figureProgress() const
{
    if (!_figureShown())
        return {0, 0};
    const int own = _figureOwnMoves();
    // Counts back from the line's end: with 6 own moves in a line of 46 and the cursor on 43, 43 +
    // 6 - 46 = 3 are shown and 3 are to come. Before the branch the clamp gives 0.
    const int shown = std::clamp(int(_cursor) + own - _max(), 0, own);
    return {shown, own - shown};
}

QString ReplayScreenState::_cursorText() const
{
    // Padded with zeros to three digits, so move 7 reads 007.
    return u"%1"_s.arg(_cursor, 3, 10, QChar(u'0'));
}

QString ReplayScreenState::_refCountsText() const
{
    const RefTree* tree = _tree();
    const auto [at, after] =
        tree ? review_screen::ktRefCounts(*tree, _refId.value_or(kReplayRoot)) : std::pair<int, int>(0, 0);
    return u"%1｜%2"_s.arg(at, 2, 10, QChar(u'0')).arg(after, 2, 10, QChar(u'0'));
}

QString ReplayScreenState::_refCodeText() const
{
    const RefTree* tree = _tree();
    return tree ? review_screen::ktRefCode(*tree, _refId.value_or(kReplayRoot)) : u"00-00-00-00"_s;
}

QString ReplayScreenState::_figureMovesText() const
{
    const auto [shown, toCome] = _figureProgress();
    return u"%1｜%2"_s.arg(shown, 2, 10, QChar(u'0')).arg(toCome, 2, 10, QChar(u'0'));
}

// ---- board and tools ----

QList<Json> ReplayScreenState::_shownMovesAsLists() const
{
    const QList<Json> moves = _effMoves();
    // The same clamp as in _rebuild, so the numbered moves match the replayed ones; trial moves
    // are not among them.
    const qsizetype shown = std::clamp<qint64>(_cursor, 0, moves.size());
    QList<Json> lists;
    lists.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i)
        lists.append(Json::array({replayPart(moves[i], "color"), replayPart(moves[i], "x"), replayPart(moves[i], "y")}));
    return lists;
}

ReplayBoardView ReplayScreenState::_boardView() const
{
    ReplayBoardView view;
    // Reversing the list and mapping i to points - 1 - i are the same half turn: on a 19 board,
    // index 0 changes places with 360. _board, the marks and the number map keep unturned indexes
    // and are turned here once, so turning them earlier would undo the effect.
    const int points = int(_board.size());
    // In white view point i shows what stands on the opposite point.
    const auto turn = [&](int i) { return _whiteView ? points - 1 - i : i; };
    view.board = _board;
    if (_whiteView)
        std::reverse(view.board.begin(), view.board.end());
    // While numbers are shown the last-move mark is suppressed with -1, the same value as for a
    // position without a stone played.
    view.lastIndex = _showNumbers || _lastMove < 0 || _lastMove >= points ? -1 : turn(_lastMove);
    if (_cursor >= _max()) {
        for (const int i : _args.maMarks)
            if (i >= 0 && i < points)
                view.dead.insert(turn(i));
        for (const int i : _args.sqMarks)
            if (i >= 0 && i < points)
                view.inserted.insert(turn(i));
    }
    if (_showNumbers) {
        const QMap<int, int> numbers = review_screen::ktNumberMap(_shownMovesAsLists(), _board, _args.size);
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            if (it.key() >= 0 && it.key() < points)
                view.numbers.insert(turn(it.key()), it.value());
    }
    return view;
}

void ReplayScreenState::_setWhiteView(bool on)
{
    _whiteView = on;
    _rebuild();
}

bool ReplayScreenState::_lastShownWhite() const
{
    const QList<Json> moves = _effMoves();
    if (_cursor < 1 || moves.isEmpty())
        return false;
    // The cursor counts moves while the list starts at 0, so the last shown move sits at index
    // cursor - 1.
    const qsizetype last = std::min<qsizetype>(_cursor, moves.size()) - 1;
    return replayIsWhite(replayPart(moves[last], "color"));
}

// Joins two sources: the comment stored under the cursor's move number, split into its lines, and
// the shown figure's own comment, which follows as one entry headed by the figure's id at every
// cursor position.
QStringList ReplayScreenState::_feedLines() const
{
    QStringList lines;
    const QString comment = _comments().value(int(_cursor));
    if (!comment.isEmpty())
        lines = comment.split(u'\n');
    const RefTree* tree = _tree();
    const RefNode* node = tree && _figureShown() ? tree->node(*_refId) : nullptr;
    if (node && !node->comment.isEmpty())
        lines.append(u"（"_s + node->id() + u"）"_s + node->comment);
    return lines;
}

QString ReplayScreenState::_transferTitle() const
{
    const QString black = _args.header.black.value_or(QString()).trimmed();
    const QString white = _args.header.white.value_or(QString()).trimmed();
    if (black.isEmpty() && white.isEmpty())
        return u"局面図"_s;
    return u"局面図（"_s + black + u" 対 "_s + white + u"）"_s;
}

std::optional<QList<int>> ReplayScreenState::_setupBoardForSakuzu() const
{
    if (_args.session)
        if (std::optional<QList<int>> board = _args.session->setupAsBoard())
            return board;
    return _args.setupBoard;
}

ReviewScreenArgs ReplayScreenState::_sakuzuArgs() const
{
    ReviewScreenArgs page;
    page.launch = ReviewLaunch::postgameSelf;
    page.asInvitee = false;
    // The board already contains the trial stones, whereas page.moves below ends at the cursor and
    // does not list them.
    page.board = _board;
    page.size = _args.size;
    page.setupBoard = _setupBoardForSakuzu();
    page.moves = _effMoves().mid(0, qsizetype(std::clamp<qint64>(_cursor, 0, _max())));
    page.kentouUrl = std::nullopt;
    page.gid = u"review"_s;
    page.uid = _args.myName;
    page.roomLabel = _args.title;
    page.diagramPage = true;
    page.header = _args.header;
    page.sgfAllowed = true;
    page.loginToken = _args.token;
    page.apiBase = _args.apiBase;
    page.blackRank = 0;
    page.whiteRank = 0;
    page.inviteeObserver = false;
    page.diagramTail = _sakuzuTail();
    page.webPostAllowed = true;
    page.stance = _args.stance;
    page.whiteView = _whiteView;
    page.aiRef = _args.aiRef;
    page.showRefsButton = false;
    return page;
}

int ReplayScreenState::_sakuzuTail() const
{
    if (!_figureShown())
        return 0;
    // How many moves at the end of page.moves belong to the figure. With 6 own moves in a line of
    // 46, cursor 43 gives 3, and cursor 38 gives -2, raised to 0.
    return std::max(0, _figureOwnMoves() + int(_cursor) - _max());
}

// ---- the study room ----

void ReplayScreenState::_onClientEvent(const Json& event)
{
    const Json* type = kvjson::member(event, "type");
    if (!type || !type->is_string())
        return;
    KentouSession* session = _args.session;
    if (*type == "variation_added") {
        const Json* id = kvjson::member(event, "id");
        if (!id || !id->is_string() || !session)
            return;
        const QString figure = kvjson::toQString(id->get<std::string>());
        const QString parent = kvjson::textFormOrNone(replayPart(event, "parent")).value_or(kReplayRoot);
        // An id beyond what a line's id can be names no line: passed over, and told.
        if (figure.size() > study_bounds::kMaxIdChars || parent.size() > study_bounds::kMaxIdChars)
            return _tell(KtMsg::roomLineUnreadNotice());
        bool cut = false;
        QList<Json> moves;
        const Json list = replayPart(event, "moves");
        if (list.is_array())
            for (const Json& move : list)
                if (move.is_array()) {
                    // Tested before appending, so a list of exactly the permitted length is not
                    // reported as cut; entries that are no arrays do not count.
                    if (moves.size() == study_bounds::kMaxLineMoves) {
                        cut = true;
                        break;
                    }
                    moves.append(move);
                }
        QString comment = kvjson::textFormOrNone(replayPart(event, "comment")).value_or(QString());
        // The call stands on the left because || would skip it once cut is true, leaving an
        // overlong comment in place.
        cut = _cutRoomText(comment) || cut;
        const std::optional<qint64> from = num_read::asIntOrNull(replayPart(event, "from_move"));
        const RefTreeAnswer added = session->tree.addNodeWithId(
            figure, parent, moves, comment, from ? std::optional<int>(int(std::clamp<qint64>(*from, -1, INT_MAX))) : std::nullopt);
        // An event counts as the answer to the user's own post while one is pending and its "by"
        // is the user's name.
        const bool own = _posting && kvjson::textOrNone(event, "by") == _args.myName;
        if (added.full) {
            // The study holds all the lines it may: the post ends without its figure.
            if (own)
                _posting = false;
            return _tell(KtMsg::roomLinesFullNotice());
        }
        // The own figure came back: the post ends and the figure shows to its end.
        if (own) {
            // The trial is emptied before _go, which would otherwise overwrite the note set here
            // with the one about discarded trial moves. _refId is set first too, so that _max
            // measures the new figure.
            _posting = false;
            _trial.clear();
            _trialOn = false;
            _textCtrl.clear();
            _refId = figure;
            _note = cut ? KtMsg::roomCutNotice() : u"参考図 "_s + figure + u" を作成しました"_s;
            _go(_max());
            return;
        }
        if (cut)
            _note = KtMsg::roomCutNotice();
        _rebuild();
    } else if (*type == "comment_set") {
        const Json no = replayPart(event, "move_no");
        if (!no.is_number_integer() || !session)
            return;
        const int key = int(std::clamp<qint64>(no.get<qint64>(), INT_MIN, INT_MAX));
        // The limit applies to new positions; a comment that already exists can still be replaced
        // when the study is full.
        if (!session->comments.contains(key) && session->comments.size() >= study_bounds::kMaxComments)
            return _tell(KtMsg::roomTextFullNotice());
        QString text = kvjson::textFormOrNone(replayPart(event, "text")).value_or(QString());
        if (_cutRoomText(text))
            _note = KtMsg::roomCutNotice();
        session->comments[key] = text;
        _rebuild();
    }
}

// Cuts a text of the room to a comment's length, with the cut mark; true when it was cut.
bool ReplayScreenState::_cutRoomText(QString& text)
{
    const qsizetype limit = study_bounds::kMaxCommentChars;
    if (text.size() <= limit)
        return false;
    // Lengths are in UTF-16 units. If the last unit kept would be the first half of a surrogate
    // pair, it is dropped too, so no broken character precedes the mark. The mark is added after
    // the limit, so the result can be slightly longer than it.
    text.truncate(text[limit - 1].isHighSurrogate() ? limit - 1 : limit);
    text += QStringView(study_bounds::kCutMark);
    return true;
}

// Shows a notice with a plain redraw; the position is not replayed.
void ReplayScreenState::_tell(const QString& line)
{
    _note = line;
    _changed();
}
