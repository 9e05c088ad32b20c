/*
 * Holds what the study screen shows and derives the move sequence, its numbering and its lookup
 * keys from it. There are two parallel views, the member's own and the followed one, and
 * _following picks between them. initState converts the moves, chooses the setup stones, builds
 * the session and wires the room's client; room signals, timers and user actions then change the
 * same fields and call _changed for a redraw. _realMoves is the master copy of the game: _seq and
 * _trialBase copy it into the session before asking for a line. dispose ends timers, connections
 * and client, and may be called twice.
 */
#include "ui/study/review_screen_state.h"

#include "net/ai/kv_ai_client.h"
#include "net/ai/kv_ai_state.h"
#include "net/study/kv_review.h"
#include "net/study/review_positions.h"
#include "net/study/study_bounds.h"
#include "util/close/close_guard_346.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = u"R"_s;

// The first n moves of a list, n held within 0 and its length.
QList<Json> reviewHead(const QList<Json>& moves, qint64 n)
{
    // With 250 moves, n = -2 gives an empty list and n = 300 gives all 250.
    return moves.mid(0, qsizetype(std::clamp<qint64>(n, 0, moves.size())));
}

bool reviewHasStone(const QList<int>& board)
{
    return std::any_of(board.begin(), board.end(), [](int v) { return v == 1 || v == 2; });
}

}  // namespace

QList<Json> ktMovesOfMaps(const QList<Json>& maps)
{
    QList<Json> moves;
    moves.reserve(maps.size());
    for (const Json& map : maps) {
        // Entries that are not objects are dropped, so the result can be shorter than the input.
        if (!map.is_object())
            continue;
        // A missing key becomes null instead of being left out, so each move keeps three entries:
        // {"x": 3, "y": 15} gives [null, 3, 15].
        const auto part = [&](const char* key) {
            const Json* v = kvjson::member(map, key);
            return v ? *v : Json();
        };
        moves.append(Json::array({part("color"), part("x"), part("y")}));
    }
    return moves;
}

ReviewScreenState::ReviewScreenState(ReviewScreenArgs args, ReviewScreenHooks hooks, QObject* parent)
    : QObject(parent), _args(std::move(args)), _hooks(std::move(hooks))
{
    // The session starts with a default of 19; this gives it the real size even before initState
    // builds the full one.
    _sess.size = _args.size;
}

ReviewScreenState::~ReviewScreenState()
{
    dispose();
}

void ReviewScreenState::initState()
{
    // Registered under this object, and released under the same key in dispose.
    CloseGuard::hold(this, [] { return std::optional<CloseReason>(CloseReason::review); });
    _loaded = KvReview::ensureLoaded();
    _stance = _args.stance.value_or(gEnvSettings().stance);
    _whiteView = _args.whiteView;
    if (_args.aiRef && _args.apiBase && !_args.apiBase->isEmpty()) {
        // The answer comes later, when the page may have closed, so _gone is asked before the
        // state is touched.
        KvAiState::enabledFor(KvAiClient(*_args.apiBase, _args.loginToken)).then(this, [this](const bool& on) {
            if (!on || _gone())
                return;
            _aiOn = true;
            _changed();
        });
    }
    _txtMode = gEnvSettings().mode;
    _stancePlain = gEnvSettings().stancePlain;

    _realMoves = ktMovesOfMaps(_args.moves);
    _cursor = _realMoves.size();
    // With no moves yet but stones on the board, those stones serve as the setup, so the position
    // can be shown at once. _adoptHonpu ends this when moves arrive.
    _setupFromBoard = _realMoves.isEmpty() && reviewHasStone(_args.board);
    const QList<Pt> black = _setupFromBoard ? _boardPoints(_args.board, 1) : _setupPoints(1);
    const QList<Pt> white = _setupFromBoard ? _boardPoints(_args.board, 2) : _setupPoints(2);
    _sess = KentouSession(_args.size, black, white, _realMoves);

    if (!_args.diagramPage && _args.kentouUrl) {
        _client = std::make_unique<KentouClient>(*_args.kentouUrl);
        // Queued delivery runs the handlers from the event loop, not inside the client's own emit.
        const auto q = Qt::QueuedConnection;
        _signalSub = connect(_client.get(), &KentouClient::editSignals, this, &ReviewScreenState::_onSignal, q);
        _eventSub = connect(_client.get(), &KentouClient::events, this, &ReviewScreenState::_onEvent, q);
        _errorSub = connect(_client.get(), &KentouClient::errors, this, &ReviewScreenState::_onError, q);
        _deniedSub = connect(_client.get(), &KentouClient::denied, this, &ReviewScreenState::_onDenied, q);
        _endedSub = connect(_client.get(), &KentouClient::ended, this, &ReviewScreenState::_onLineEnded, q);
        // The join comes after the connections are made, so that no early answer is missed. An
        // invitee is not joined here.
        if (!_args.asInvitee)
            _connectKentou();
    }
    _startFinishWatch();
}

void ReviewScreenState::dispose()
{
    if (_disposed)
        return;
    // Set before the teardown, so that a handler called during it finds _gone true.
    _disposed = true;
    CloseGuard::release(this);
    _movesTimer.cancel();
    _finishTimer.cancel();
    _permTimer.cancel();
    // Disconnecting before close() keeps signals emitted by the closing from reaching the
    // handlers. Without a client these are empty connections, and disconnect merely returns false.
    for (QMetaObject::Connection* sub : {&_signalSub, &_eventSub, &_errorSub, &_deniedSub, &_endedSub})
        disconnect(*sub);
    if (_client)
        _client->close();
}

bool ReviewScreenState::_gone() const
{
    // Without a shown hook only disposal counts as gone.
    return _disposed || (_hooks.shown && !_hooks.shown());
}

void ReviewScreenState::_changed()
{
    if (_hooks.changed)
        _hooks.changed();
}

void ReviewScreenState::_ticked()
{
    if (_hooks.ticked)
        _hooks.ticked();
    else
        _changed();
}

// ---- roles ----

bool ReviewScreenState::_held() const
{
    if (_args.diagramPage)
        return true;
    // Without a room the local lease decides, otherwise the last signal of the room. Being named
    // as holder is not enough; the state must be "busy" too.
    if (!_client) {
        return _perm.holder == _args.uid && _perm.signal() == u"busy";
    }
    return _sigHolder == _args.uid && _sigState == u"busy";
}

bool ReviewScreenState::_canOperate() const
{
    return _args.diagramPage || _held();
}

bool ReviewScreenState::_following() const
{
    // Holding the right overrides _followOn, so the holder sees the own view even while the flag
    // is still set.
    return !_canOperate() && _followOn;
}

bool ReviewScreenState::_menuOnly() const
{
    if (!_client || _canText)
        return false;
    return _textMenuOnly;
}

QString ReviewScreenState::_signal() const
{
    if (_args.diagramPage)
        return u"free"_s;
    if (!_client)
        return _perm.signal();
    return _sigState;
}

bool ReviewScreenState::_postgame() const
{
    return review_launch::afterTheGame(_args.launch) || _postgameSeen;
}

// ---- the shown position ----

QList<Json> ReviewScreenState::_seq()
{
    // An active trial comes first, then the real game cut at the cursor, then the chosen line. An
    // id the tree cannot resolve shows the whole real game.
    _sess.moves = _realMoves;
    const bool f = _following();
    if (f ? _followTrialActive : _trialActive)
        return _trialBase(f ? _followTrialParent : _trialParent, f ? _followTrialFrom : _trialFrom)
            + (f ? _followTrial : _trial);
    const QString& theme = f ? _followTheme : _theme;
    if (theme == kRoot)
        return reviewHead(_realMoves, f ? _followCursor : _cursor);
    return _sess.variationSequence(theme).value_or(_realMoves);
}

QList<Json> ReviewScreenState::_trialBase(const QString& parent, std::optional<qint64> start)
{
    _sess.moves = _realMoves;
    if (parent == kRoot)
        return start ? reviewHead(_realMoves, *start) : _realMoves;
    // Unlike in _seq, an unknown parent gives an empty base.
    const QList<Json> line = _sess.variationSequence(parent).value_or(QList<Json>());
    if (!start)
        return line;
    const RefNode* node = _sess.tree.node(parent);
    const qint64 own = node ? node->moves.size() : 0;
    // start counts within the parent's own moves, which end the line. For a line of 50 moves with
    // 10 of its own, start 3 keeps 50 + 3 - 10 = 43: the 40 before the branch and 3 of its own.
    return reviewHead(line, line.size() + *start - own);
}

int ReviewScreenState::_numberedTail() const
{
    const bool f = _following();
    const auto ownMoves = [this](const QString& id) {
        const RefNode* node = _sess.tree.node(id);
        return node ? int(node->moves.size()) : 0;
    };
    // Following happens only online, where nothing carries diagram numbers.
    const auto extra = [&](qint64 n) { return f ? 0 : _sakuzuExtra(n); };
    const QList<Json>& trial = f ? _followTrial : _trial;
    if (f ? _followTrialActive : _trialActive) {
        const QString& parent = f ? _followTrialParent : _trialParent;
        const std::optional<qint64>& from = f ? _followTrialFrom : _trialFrom;
        // A trial at the end of a line continues its numbering: 5 own moves and 3 trial moves give
        // 8. One that branches off inside the line numbers just its 3.
        if (parent != kRoot)
            return (from ? 0 : ownMoves(parent)) + int(trial.size());
        return extra(from.value_or(_realMoves.size())) + int(trial.size());
    }
    const QString& theme = f ? _followTheme : _theme;
    if (theme == kRoot)
        return extra(f ? _followCursor : _cursor);
    return ownMoves(theme);
}

int ReviewScreenState::_sakuzuBase() const
{
    return std::max<int>(0, int(_realMoves.size()) - _args.diagramTail);
}

int ReviewScreenState::_sakuzuExtra(qint64 n) const
{
    const int base = _sakuzuBase();
    // With 120 real moves and a diagramTail of 20 the base is 100, so n = 107 gives 7, unless the
    // line bound is lower, and n = 90 gives 0.
    return _args.diagramPage && base < n ? int(std::min<qint64>(n - base, study_bounds::kMaxLineMoves)) : 0;
}

bool ReviewScreenState::_themeIsJissen() const
{
    // On the diagram page a numbered tail already counts as a drawing, not as the real game.
    return _theme == kRoot && !_trialActive && (!_args.diagramPage || _numberedTail() < 1);
}

QString ReviewScreenState::_posKey() const
{
    // Looks at theme and cursor alone; a running trial changes _feedKey but not this key.
    if (_canOperate() || !_followOn)
        return review_screen::ktPosKey(_theme, _cursor);
    return review_screen::ktPosKey(_followTheme, _followCursor);
}

QString ReviewScreenState::_feedKey() const
{
    const bool f = _following();
    const QString& parent = f ? _followTrialParent : _trialParent;
    const QString& theme = f ? _followTheme : _theme;
    if (f ? _followTrialActive : _trialActive) {
        // A trial on a line shares that line's key. A trial on the real game falls through to the
        // key of the cursor, not of _trialFrom.
        if (parent != kRoot)
            return parent;
    } else if (theme != kRoot) {
        return theme;
    }
    return review_screen::ktPosKey(kRoot, f ? _followCursor : _cursor);
}

// ---- actions ----

Json ReviewScreenState::_viewOp() const
{
    Json op = Json::object();
    op["act"] = "kt96";
    op["sub"] = "view";
    op["by"] = kvjson::fromQString(_args.uid);
    op["theme"] = kvjson::fromQString(_theme);
    op["cursor"] = _cursor;
    op["trialActive"] = _trialActive;
    op["trialParent"] = kvjson::fromQString(_trialParent);
    // Left out when unset, so that a branch at the end of the parent differs from a start of 0.
    if (_trialFrom)
        op["trialFrom"] = *_trialFrom;
    Json trial = Json::array();
    for (const Json& move : _trial)
        trial.push_back(move);
    op["trial"] = std::move(trial);
    Json nums = Json::array();
    for (const int n : _sel.numbers())
        nums.push_back(n);
    op["selNums"] = std::move(nums);
    return op;
}

void ReviewScreenState::_broadcastView()
{
    if (_client && _held())
        _client->op(_viewOp());
}

void ReviewScreenState::_refresh()
{
    if (_args.movesSource) {
        const QList<Json> moves = ktMovesOfMaps(_args.movesSource());
        // Only a longer list replaces the moves, so a source that lags behind cannot shorten the
        // game.
        if (moves.size() > _realMoves.size())
            _adoptHonpu(moves);
    }
    _theme = kRoot;
    _trialActive = false;
    _trial.clear();
    _sel.clear();
    _cursor = _realMoves.size();
    _notice = review_screen::ktRefreshNote(_cursor, _postgame());
    _changed();
    _broadcastView();
}

void ReviewScreenState::_adoptHonpu(const QList<Json>& moves)
{
    _realMoves = moves;
    if (_setupFromBoard && !moves.isEmpty()) {
        _setupFromBoard = false;
        _sess.setupBlack = _setupPoints(1);
        _sess.setupWhite = _setupPoints(2);
    }
}

QList<Pt> ReviewScreenState::_setupPoints(int colour) const
{
    return _args.setupBoard ? _boardPoints(*_args.setupBoard, colour) : QList<Pt>();
}

QList<Pt> ReviewScreenState::_boardPoints(const QList<int>& board, int colour) const
{
    QList<Pt> points;
    const int size = _args.size;
    if (size < 1)
        return points;
    // A short list is read as far as it goes and surplus entries are ignored. On size 19, index 63
    // is x = 63 % 19 = 6, y = 63 / 19 = 3.
    const qsizetype end = std::min<qsizetype>(board.size(), qsizetype(size) * size);
    for (qsizetype i = 0; i < end; ++i)
        if (board[i] == colour)
            points.append(Pt{int(i % size), int(i / size)});
    return points;
}

ReviewScreenState::Layer& ReviewScreenState::_layerOf(const QString& key)
{
    // The reference must not be kept across a call with a new key, since an insertion can move the
    // entries of a QHash.
    return _layers[key];
}

// ---- the running game ----

void ReviewScreenState::_connectKentou()
{
    // The link waits for the room as long as it lasts; until the room answers, the study
    // stays on its start-up position and the member may leave at any time.
    if (_client)
        _client->connect(_args.gid, _args.phase.value_or(QString()), _args.loginToken.value_or(QString()), _args.uid);
}

void ReviewScreenState::_ensureMovesLoaded(int attempt)
{
    if (_gone() || !_args.movesSource)
        return;
    const QList<Json> moves = ktMovesOfMaps(_args.movesSource());
    if (moves.size() > _realMoves.size()) {
        _adoptHonpu(moves);
        // A member on the main line is taken to the newest move, even from an earlier one; a
        // member in a trial, on another line or following keeps the view.
        if (!_following() && !_trialActive && _theme == kRoot)
            _cursor = _realMoves.size();
        _changed();
    }
    constexpr int kRetries = 12;
    constexpr qint64 kRetryMs = 400;
    // Starting from attempt 0 this makes up to 12 retries 400 ms apart, about 4.8 seconds, and
    // stops once there are moves. The timer is kept so that dispose can cancel it.
    if (_realMoves.isEmpty() && attempt < kRetries)
        _movesTimer = Clock::current().singleShot(kRetryMs, this, [this, attempt] { _ensureMovesLoaded(attempt + 1); });
}

void ReviewScreenState::_startFinishWatch()
{
    if (_args.diagramPage || !review_launch::watchesTheEnd(_args.launch) || !_args.isFinished)
        return;
    const auto check = [this] {
        if (_gone() || _postgameSeen)
            return;
        if (_args.isFinished()) {
            _finishTimer.cancel();
            _postgameSeen = true;
            _notice = u"対局が終了しました。［最終］で実戦最終局面へ移動できます。"_s;
            _changed();
        }
    };
    // A game that is already over is noticed at once, and then no periodic timer is started.
    check();
    if (!_postgameSeen)
        _finishTimer = Clock::current().periodic(3000, this, check);
}
