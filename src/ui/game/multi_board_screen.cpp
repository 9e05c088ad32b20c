/*
 * Hosts several live game boards on one page, either one at a time or together in a grid, for a
 * player's own games and for watched ones. MultiBoardHost owns the board widgets and the choice of
 * layout; its subclasses supply the list of games, make each board and decide when to switch. A
 * list change, a step, a spread toggle or a switch ends in rebuild(), which reuses boards whose
 * cache key is unchanged and ends the others. While the pointer is pressed on a board, switches
 * and most rebuilds wait for the release. The subclasses call the base onStart() first and the
 * base onClose() last.
 */
#include "ui/game/multi_board_screen.h"

#include "net/game/game_session.h"
#include "net/game/game_state.h"
#include "net/game/realtime_client.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/realtime_game_screen.h"
#include "ui/frame/route_close_277.h"
#include "util/async/clock.h"
#include "util/async/kv_revision.h"
#include "util/game/multi_board_rules.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A cell of the spread view holds the compact board's side column down to its tool strip
// (two rows fit a window 1080 high); lower windows scroll the grid rather than cut the
// cells.
constexpr int kSpreadMinCellHeight = 536;

}  // namespace

// --- Both hosts ---------------------------------------------------------------------------

MultiBoardHost::MultiBoardHost(QString memberType, QString keyPrefix)
    : _memberType(std::move(memberType)), _keyPrefix(std::move(keyPrefix)), _stage(new QWidget)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The grid scrolls in a window too low for its rows; a single board always fits.
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(_stage);
    column->addWidget(scroller);
}

MultiBoardHost::~MultiBoardHost() = default;

// Presses go to the widgets inside the boards, so the filter sits on the application to see them;
// onClose() takes it off again.
void MultiBoardHost::onStart()
{
    qApp->installEventFilter(this);
}

void MultiBoardHost::onClose()
{
    qApp->removeEventFilter(this);
    // The map is emptied before the boards are ended, so code that runs while they close finds no
    // boards in _boards.
    const QHash<QString, QPointer<QWidget>> boards = std::exchange(_boards, {});
    for (const QPointer<QWidget>& board : boards)
        if (board)
            endBoard(board);
    _shownKeys.clear();
}

// _spread is the user's wish and the window may be too narrow for it. The wish is kept, so the
// grid returns when the window is wide enough again.
bool MultiBoardHost::spreadShown() const
{
    return _spread && multi_board_screen::spreadAllowed(boardCount(), _memberType, window()->width());
}

QList<QWidget*> MultiBoardHost::shownBoards() const
{
    QList<QWidget*> shown;
    if (QLayout* layout = _stage->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* widget = layout->itemAt(i)->widget())
                shown << widget;
    return shown;
}

QStringList MultiBoardHost::shownKeys() const
{
    return _shownKeys;
}

// Holds everything that would make an existing board unfit for its place. Game g7 as the second of
// three gives "mplay-g7|--2/3" alone and "mplay-g7|cs2/3" in the grid. The label is part of the
// key because a board gets its control when it is made: when 2/3 becomes 2/2, a new board is
// needed.
QString MultiBoardHost::_cacheKey(const BoardPlace& place) const
{
    return _keyPrefix + gameIdAt(place.index) + u'|' + (place.compact ? u'c' : u'-') + (place.spread ? u's' : u'-')
        + (place.withControl ? place.label : QString());
}

// Works out which boards belong on the stage, takes over those that already exist, ends the rest
// and lays the stage out anew. May return early while a press is held; the release then runs it
// again.
void MultiBoardHost::rebuild()
{
    const int count = boardCount();
    // The list may have shrunk since the index was set: index 2 with two boards left becomes 1.
    _index = count > 0 ? std::clamp(_index, 0, count - 1) : 0;
    const bool grid = count > 0 && spreadShown();
    _spreadWasShown = grid;
    QList<BoardPlace> places;
    const auto place = [count](int index, bool compact) {
        BoardPlace p;
        p.index = index;
        p.compact = compact;
        p.withControl = count >= 2;
        p.label = QString::number(index + 1) + u'/' + QString::number(count);
        p.spread = compact;
        return p;
    };
    if (grid)
        for (int i = 0; i < count; ++i)
            places << place(i, true);
    else if (count > 0)
        places << place(_index, false);

    QStringList keys;
    for (const BoardPlace& p : std::as_const(places))
        keys << _keyPrefix + gameIdAt(p.index);
    // While the pointer is pressed on a board, the boards stay as they are, unless one of
    // them has left the list.
    if (_pressed) {
        // Compares the games on show with the whole list, not with the new places: a mere switch
        // or regrouping can wait for the release, but a board whose game has left the list must go
        // at once.
        QStringList listed;
        for (int i = 0; i < count; ++i)
            listed << _keyPrefix + gameIdAt(i);
        const bool kept = std::all_of(_shownKeys.cbegin(), _shownKeys.cend(),
                                      [&listed](const QString& key) { return listed.contains(key); });
        if (kept) {
            _rebuildHeld = true;
            return;
        }
    }
    _rebuildHeld = false;

    QHash<QString, QPointer<QWidget>> next;
    QList<QWidget*> widgets;
    for (const BoardPlace& p : std::as_const(places)) {
        const QString key = _cacheKey(p);
        // take() removes each reused board from _boards, so what remains after the loop is exactly
        // the boards to end. A board deleted elsewhere leaves a null pointer and is made again.
        QPointer<QWidget> board = _boards.take(key);
        if (!board)
            board = makeBoard(p);
        next.insert(key, board);
        widgets << board;
    }
    for (const QPointer<QWidget>& gone : std::as_const(_boards))
        if (gone)
            endBoard(gone);
    _boards = next;
    _shownKeys = keys;

    // A widget accepts no second layout, so the old one goes first. Deleting a layout leaves its
    // widgets alive as children of the stage, ready for the new layout.
    delete _stage->layout();
    if (grid) {
        auto* cells = new QGridLayout(_stage);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(4);
        const int columns = multi_board_screen::spreadColumns(count);
        const int rows = multi_board_screen::spreadRows(count);
        for (int r = 0; r < rows; ++r) {
            cells->setRowStretch(r, 1);
            cells->setRowMinimumHeight(r, kSpreadMinCellHeight);
        }
        for (int c = 0; c < columns; ++c)
            cells->setColumnStretch(c, 1);
        // Fills the grid row by row: with two columns, board 3 goes to row 1, column 1.
        for (int i = 0; i < widgets.size(); ++i)
            cells->addWidget(widgets[i], i / columns, i % columns);
    } else {
        auto* single = new QVBoxLayout(_stage);
        single->setContentsMargins(0, 0, 0, 0);
        for (QWidget* board : std::as_const(widgets))
            single->addWidget(board);
    }
    for (QWidget* board : std::as_const(widgets))
        board->show();
    onBuilt();
}

// During a press the index is put by, and a later call replaces it, so at most one switch waits
// for the release.
void MultiBoardHost::switchTo(int index)
{
    if (_pressed) {
        _held = index;
        return;
    }
    if (index == _index || index < 0 || index >= boardCount())
        return;
    _index = index;
    rebuild();
}

void MultiBoardHost::releaseHeld(int target)
{
    switchTo(target);
}

void MultiBoardHost::step(int delta)
{
    const int count = boardCount();
    if (count == 0)
        return;
    // Wraps round at both ends. C++ keeps the sign in %, hence the added count: from 0 back by one
    // with three boards gives -1, then 2; from 2 forward gives 3, then 0.
    _index = ((_index + delta) % count + count) % count;
    onMemberMoved();
    rebuild();
}

void MultiBoardHost::toggleSpread()
{
    // The reason is asked for before _spread changes, so a refused toggle shows its message and
    // leaves the layout as it was.
    const std::optional<QString> reason = multi_board_screen::spreadBlockReason(_memberType, window()->width());
    if (reason) {
        kvShowSnack(this, *reason);
        return;
    }
    _spread = !_spread;
    onMemberMoved();
    rebuild();
}

void MultiBoardHost::closeHost()
{
    route_close_277::closeOwnRoute(this);
}

void MultiBoardHost::resizeEvent(QResizeEvent* event)
{
    KvPageOf<std::monostate>::resizeEvent(event);
    // Rebuilds when the width crosses the limit between grid and single board, not on each resize.
    // _spreadWasShown is empty until the first rebuild, so earlier resizes do nothing.
    const bool grid = boardCount() > 0 && spreadShown();
    if (_spreadWasShown && *_spreadWasShown != grid)
        rebuild();
}

// Watches presses and releases without consuming them: it returns false, so the boards still
// receive their events. A release counts wherever it lands, since the pointer may have left the
// board by then.
bool MultiBoardHost::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            for (const QPointer<QWidget>& board : std::as_const(_boards))
                if (board && (board == widget || board->isAncestorOf(widget)))
                    _pressed = true;
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (_pressed) {
            _pressed = false;
            // After the board has taken its release.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // A new press may have begun before this queued call runs. Leaving here keeps
                    // _held and _rebuildHeld for the next release.
                    if (!isShown() || _pressed)
                        return;
                    if (const std::optional<int> target = std::exchange(_held, std::nullopt))
                        releaseHeld(*target);
                    // The held switch goes first: if it rebuilds, it clears _rebuildHeld and this
                    // second rebuild is skipped. If it changes nothing, the waiting rebuild still
                    // happens here.
                    if (_rebuildHeld && !_pressed)
                        rebuild();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

// --- The playing host ---------------------------------------------------------------------

MultiGameScreen::MultiGameScreen(MultiGameArgs args)
    : MultiBoardHost(args.memberType, QStringLiteral("mplay-")), _args(std::move(args)), _rev(_args.rev)
{
}

MultiGameScreen::~MultiGameScreen() = default;

// Answers 0 without a revision or a slot list, and gameIdAt() relies on that: it reads the list
// unchecked and must be given an index below this count.
int MultiGameScreen::boardCount() const
{
    return _rev && _args.gameSlots ? int(_args.gameSlots->size()) : 0;
}

QString MultiGameScreen::gameIdAt(int index) const
{
    return _args.gameSlots->at(index)->session->gameId();
}

void MultiGameScreen::onStart()
{
    MultiBoardHost::onStart();
    // Set before the first revision arrives, so the games present at the start do not count as
    // newly added ones.
    _lastCount = boardCount();
    if (_rev)
        _revSub = connect(_rev, &KvRevision::changed, this, [this] { _onRev(); });
    _resubscribe();
    rebuild();
}

void MultiGameScreen::onClose()
{
    disconnect(_revSub);
    for (const QMetaObject::Connection& sub : std::as_const(_subs))
        disconnect(sub);
    _subs.clear();
    MultiBoardHost::onClose();
}

// Follows the lobby's list of games. Growing from two to three shows index 2; shrinking from three
// to two while index 2 is shown moves to 1; an empty list closes the host.
void MultiGameScreen::_onRev()
{
    if (!isShown())
        return;
    const int n = boardCount();
    if (n == 0) {
        _lastCount = 0;
        closeHost();
        return;
    }
    const bool grew = _lastCount < n;
    _lastCount = n;
    _resubscribe();
    // The newest board is shown.
    setIndex(grew ? n - 1 : std::min(index(), n - 1));
    // With one game left the wish for the grid is dropped as well, so a second game arriving later
    // does not bring the grid back by itself.
    if (n < 2)
        setSpread(false);
    rebuild();
}

// Drops all connections before making new ones, so a game that stays in the list is not connected
// twice. The queued connection runs the handler after the client has finished emitting.
void MultiGameScreen::_resubscribe()
{
    for (const QMetaObject::Connection& sub : std::as_const(_subs))
        disconnect(sub);
    _subs.clear();
    for (int i = 0; i < boardCount(); ++i)
        _subs << connect(
            &_args.gameSlots->at(i)->session->client(), &RealtimeClient::states, this,
            [this](const GameState&) { _onBoardState(); }, Qt::QueuedConnection);
}

bool MultiGameScreen::_isMyTurn(const GameSession& session) const
{
    const std::optional<GameState>& state = session.state();
    return state && state->status == u"playing" && state->turn == session.color();
}

// A game without a state yet gets a fixed stand-by value, so the list passed to the switching rule
// still has one entry per board.
qint64 MultiGameScreen::_remainSec(const GameSession& session)
{
    const std::optional<GameState>& state = session.state();
    if (!state)
        return multi_board_screen::kNoStateSeconds;
    const ClockView view = session.displayClock(session.color());
    return multi_board_screen::remainSeconds(view.mainLeft, view.periodsLeft,
                                             view.byoyomiLeft ? std::optional<qint64>(*view.byoyomiLeft) : std::nullopt,
                                             state->isNhk(), state->extraSec, state->periodSec);
}

// Any board's new state leads to a fresh decision over all boards. Both lists are indexed like the
// boards, so the rule's answer can go straight to switchTo().
void MultiGameScreen::_onBoardState()
{
    const int count = boardCount();
    if (!isShown() || count == 0)
        return;
    QList<bool> myTurn;
    QList<qint64> remaining;
    for (int i = 0; i < count; ++i) {
        const GameSession& session = *_args.gameSlots->at(i)->session;
        myTurn << _isMyTurn(session);
        remaining << _remainSec(session);
    }
    if (const std::optional<int> target = multi_board_screen::autoPlaySwitchIndex(index(), myTurn, remaining))
        switchTo(*target);
}

void MultiGameScreen::releaseHeld(int)
{
    // The boards may have moved on while the pointer was pressed: decide again.
    _onBoardState();
}

// The room in the game's own state decides when there is one; the flag from the arguments serves
// until then.
bool MultiGameScreen::_lobbyBtnFor(const GameSession& session) const
{
    const std::optional<GameState>& state = session.state();
    if (state && state->room)
        return multi_board_screen::isMultiGameRoomId(*state->room);
    return _args.multiRoom;
}

// A cell of the grid gets no previous and next callbacks, as all boards are in view, and a member
// type without the spread gets no toggle; the empty callbacks show as disabled buttons.
MultiBoardControl MultiBoardHost::controlFor(const BoardPlace& place)
{
    MultiBoardControl control;
    control.label = place.label;
    if (!place.spread) {
        control.onPrev = [this] { step(-1); };
        control.onNext = [this] { step(1); };
    }
    control.spread = place.spread;
    if (multi_board_screen::spreadMemberOk(_memberType))
        control.onToggleSpread = [this] { toggleSpread(); };
    return control;
}

QWidget* MultiGameScreen::makeBoard(const BoardPlace& place)
{
    const std::shared_ptr<GameSlot> slot = _args.gameSlots->at(place.index);
    GameSession* session = slot->session;
    RealtimeGameArgs board;
    board.gameId = session->gameId();
    board.color = session->color();
    board.kids = _args.kids;
    board.roomName = slot->roomName.isEmpty() ? _args.room : slot->roomName;
    board.session = session;
    board.opponentName = slot->opponentName;
    board.memberType = _args.memberType;
    board.myName = _args.myName;
    board.onActivity = _args.onActivity;
    if (place.withControl)
        board.boardControl = controlFor(place);
    // The lobby may drop the slot meanwhile: the board holds it only weakly.
    const std::weak_ptr<GameSlot> held = slot;
    board.onLeave = [this, held] {
        if (const std::shared_ptr<GameSlot> s = held.lock(); s && _args.onRelease)
            _args.onRelease(s);
    };
    if (_lobbyBtnFor(*session))
        board.onLobby = [this] { closeHost(); };
    board.autoOpenReview = false;
    board.compact = place.compact;
    board.token = _args.token;
    board.apiBase = _args.apiBase;
    // The callback and the game id are copied into the lambda, so it needs neither the host's
    // arguments nor the slot when it is called.
    if (_args.onLessonExtend) {
        const QString gameId = session->gameId();
        board.onLessonExtend = [extend = _args.onLessonExtend, gameId] { return extend(gameId); };
    }
    auto* screen = new RealtimeGameScreen(std::move(board));
    screen->setObjectName(QStringLiteral("mplay-") + session->gameId());
    return screen;
}

void MultiGameScreen::endBoard(QWidget* board)
{
    endBoardScreen(board);
}

// Shared by both hosts. The widget lives on until the event loop deletes it, so the screen is
// disposed of and hidden now to stop it from showing beside the new boards.
void MultiBoardHost::endBoardScreen(QWidget* board)
{
    if (auto* screen = qobject_cast<RealtimeGameScreen*>(board))
        screen->dispose();
    board->hide();
    // The board may be inside one of its own handlers.
    board->deleteLater();
}

// --- The watching host --------------------------------------------------------------------

MultiObserveScreen::MultiObserveScreen(MultiObserveArgs args)
    : MultiBoardHost(args.memberType, QStringLiteral("multi-")), _args(std::move(args)), _rev(_args.rev)
{
}

MultiObserveScreen::~MultiObserveScreen() = default;

// Returns a reference, so the missing list is answered by a static empty one that outlives the
// call. Otherwise it is the caller's own list, which can change between two calls.
const QList<GameSession*>& MultiObserveScreen::_sessions() const
{
    static const QList<GameSession*> none;
    return _rev && _args.sessions ? *_args.sessions : none;
}

int MultiObserveScreen::boardCount() const
{
    return int(_sessions().size());
}

QString MultiObserveScreen::gameIdAt(int index) const
{
    return _sessions().at(index)->gameId();
}

// The first board and the game to study are settled before rebuild(), because makeBoard() reads
// _reviewGid and the stage is built for the current index.
void MultiObserveScreen::onStart()
{
    MultiBoardHost::onStart();
    _watchAll();
    if (_args.firstGameId)
        for (int i = 0; i < boardCount(); ++i)
            if (gameIdAt(i) == *_args.firstGameId)
                setIndex(i);
    _reviewGid = _args.reviewGameId;
    if (_reviewGid)
        _openedAt = Clock::current().monotonicMs();
    if (_rev)
        _revSub = connect(_rev, &KvRevision::changed, this, [this] { _onRev349(); });
    if (boardCount() == 0) {
        // Closing is queued so that onStart() can finish first; the flag keeps _onRev349() from
        // closing a second time meanwhile.
        _closing = true;
        QMetaObject::invokeMethod(this, [this] { closeHost(); }, Qt::QueuedConnection);
    }
    rebuild();
}

void MultiObserveScreen::onClose()
{
    disconnect(_revSub);
    for (const QMetaObject::Connection& sub : std::as_const(_subs))
        disconnect(sub);
    _subs.clear();
    MultiBoardHost::onClose();
}

// Brings the connections in line with the list and may be called repeatedly: sessions already
// watched keep their connection. A new session's present move number and status are recorded, so
// its next state has something to be compared with.
void MultiObserveScreen::_watchAll()
{
    const QList<GameSession*>& sessions = _sessions();
    for (GameSession* session : sessions) {
        if (_subs.contains(session))
            continue;
        if (const std::optional<GameState>& state = session->state()) {
            _lastMoveNo.insert(session->gameId(), state->moveNo);
            _lastStatus.insert(session->gameId(), state->status);
        }
        _subs.insert(session, connect(
                                  &session->client(), &RealtimeClient::states, this,
                                  [this, session](const GameState& state) { _onBoardState(session, state); },
                                  Qt::QueuedConnection));
    }
    for (auto it = _subs.begin(); it != _subs.end();) {
        if (sessions.contains(it.key())) {
            ++it;
            continue;
        }
        disconnect(it.value());
        // The session may be on its way out: its records go by the ids still listed.
        it = _subs.erase(it);
    }
    QStringList listed;
    for (GameSession* session : sessions)
        listed << session->gameId();
    // keys() returns a copy, so entries can be removed from the hash inside the loop.
    for (const QString& gid : _lastMoveNo.keys())
        if (!listed.contains(gid)) {
            _lastMoveNo.remove(gid);
            _lastStatus.remove(gid);
        }
}

void MultiObserveScreen::_onBoardState(GameSession* session, const GameState& state)
{
    const QString gid = session->gameId();
    // Compared before the records are overwritten below. A game without a record is not active:
    // its first state merely fills the record and causes no switch.
    const bool active = _lastMoveNo.contains(gid)
        && multi_board_screen::boardActivity(state.moveNo, _lastMoveNo.value(gid), _lastStatus.value(gid),
                                             state.status);
    _lastMoveNo.insert(gid, state.moveNo);
    _lastStatus.insert(gid, state.status);
    if (!active || !isShown())
        return;
    // This call was queued, so the session may have left the list since; indexOf() then gives -1
    // and no switch follows.
    const int at = int(_sessions().indexOf(session));
    if (at < 0 || at == index()
        || multi_board_screen::multiAutoSwitchHeld350(_reviewGid, Clock::current().monotonicMs(), _openedAt))
        return;
    _reviewGid.reset();
    switchTo(at);
}

// A changed list ends the hold for the study game, then rebuilds or closes. Watching comes first,
// so sessions that have gone are disconnected in either case.
void MultiObserveScreen::_onRev349()
{
    if (!isShown())
        return;
    _watchAll();
    _reviewGid.reset();
    const int count = boardCount();
    if (count > 0) {
        if (count < 2)
            setSpread(false);
        rebuild();
    } else if (!_closing) {
        _closing = true;
        closeHost();
    }
}

// Runs on a step or a spread toggle, before the rebuild: once the user has chosen, the study game
// no longer holds back automatic switches.
void MultiObserveScreen::onMemberMoved()
{
    _reviewGid.reset();
}

// Reports the current game after each completed rebuild; one put off by a press reports when it is
// carried out.
void MultiObserveScreen::onBuilt()
{
    if (boardCount() > 0 && _args.onCurrent)
        _args.onCurrent(gameIdAt(index()));
}

void MultiObserveScreen::_leaveBoard(int at)
{
    if (at >= 0 && at < boardCount() && _args.onClose)
        _args.onClose(_sessions().at(at));
}

QWidget* MultiObserveScreen::makeBoard(const BoardPlace& place)
{
    GameSession* session = _sessions().at(place.index);
    RealtimeGameArgs board;
    board.gameId = session->gameId();
    board.color = 0;
    board.kids = _args.kids;
    const QString ownRoom = _args.roomOf ? _args.roomOf(session) : QString();
    board.roomName = ownRoom.isEmpty() ? _args.room : ownRoom;
    board.session = session;
    board.memberType = _args.memberType;
    board.myName = _args.myName;
    board.onActivity = _args.onActivity;
    if (place.withControl)
        board.boardControl = controlFor(place);
    // The index is looked up when the user leaves, since the list may have shifted after the board
    // was made. A session no longer listed gives -1, which _leaveBoard() ignores.
    board.onLeave = [this, session] { _leaveBoard(int(_sessions().indexOf(session))); };
    board.onLobby = [this] { closeHost(); };
    const bool studyTarget = _reviewGid && *_reviewGid == session->gameId();
    board.autoOpenReview = studyTarget;
    board.compact = place.compact;
    board.token = _args.token;
    board.apiBase = _args.apiBase;
    // Clears the wish as the review opens, so a board made later for the same game does not open
    // it again.
    if (studyTarget)
        board.onBeforeReview = [this] { _reviewGid.reset(); };
    auto* screen = new RealtimeGameScreen(std::move(board));
    screen->setObjectName(QStringLiteral("multi-") + session->gameId());
    return screen;
}

void MultiObserveScreen::endBoard(QWidget* board)
{
    endBoardScreen(board);
}
