/*
 * Turns matched, rejoined and kept games into slots, each with its own game session, and follows
 * them until release. A slot's queued state and status signals decide whether the playing host
 * opens, a notice shows or the slot is given up; each release then tries the kept seats again. The
 * host reads the same slot list through a pointer, so every change made to the list here is
 * followed by a bump of the change counter. Callbacks hold slots weakly and check the list before
 * acting, because a slot can be released while a callback waits.
 */
#include "ui/lobby/lobby_slots.h"

#include "net/api/api_client.h"
#include "net/game/game_session.h"
#include "net/game/game_state.h"
#include "net/game/realtime_client.h"
#include "net/lobby/lobby_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/game/multi_board_screen.h"
#include "ui/lobby/room_lobby_screen.h"
#include "util/async/kv_revision.h"
#include "util/game/multi_board_rules.h"
#include "util/json/json.h"
#include "util/lobby/board_slot_rules.h"
#include "util/lobby/seat_notice_314.h"
#include "util/lobby/seat_window_once.h"
#include "util/rooms/korvane_rooms.h"
#include "util/store/env_settings_global.h"

#include <QLabel>

#include <algorithm>
#include <climits>

LobbySlots::LobbySlots(RoomLobbyScreen& screen, RoomLobbyState& st) : QObject(&screen), _screen(screen), _st(st) {}

bool LobbySlots::holds(const QString& gameId) const
{
    return std::any_of(_st._slots.cbegin(), _st._slots.cend(),
                       [&gameId](const std::shared_ptr<GameSlot>& slot) { return slot->session->gameId() == gameId; });
}

int LobbySlots::activeCount() const
{
    // A finished or gone game keeps its slot until release, so three slots with one finished game
    // give 2 here while the list size stays 3.
    return int(std::count_if(_st._slots.cbegin(), _st._slots.cend(), [](const std::shared_ptr<GameSlot>& slot) {
        return !slot->session->finished() && !slot->session->noGame();
    }));
}

// A weak pointer that still locks does not prove that the board is in play: another holder may
// keep a released slot alive. The handlers therefore also look for the same object in the list.
bool LobbySlots::_listed(const GameSlot* slot) const
{
    return std::any_of(_st._slots.cbegin(), _st._slots.cend(),
                       [slot](const std::shared_ptr<GameSlot>& held) { return held.get() == slot; });
}

bool LobbySlots::_multiRoom() const
{
    return multi_board_screen::isMultiGameRoomId(_screen.roomId());
}

bool LobbySlots::_kids() const
{
    return _screen.isKids();
}

void LobbySlots::_later(std::function<void()> fn)
{
    // The call runs from the event loop after the current handler has returned, in the order
    // posted. Qt drops it if this object is destroyed first.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

QString LobbySlots::roomOfMatch(const MatchInfo& info) const
{
    // The range is checked before the cast, since narrowing would wrap: 4294967300 would become
    // room 4. A missing, out-of-range or unknown number falls back to the current room.
    const KvRoomSpec* spec = info.room && *info.room >= INT_MIN && *info.room <= INT_MAX
        ? korvane_rooms::kvRoomById(int(*info.room))
        : nullptr;
    return spec ? spec->name : _st._room;
}

void LobbySlots::adoptSession(const QString& gameId, int colour, const QString& opponentName, const QString& roomName,
                              bool guardTenG)
{
    if (holds(gameId))
        return;
    // The game has its board now, so a kept seat for it must not be counted or opened later.
    _st._pendingSeats.removeIf([&gameId](const MatchInfo& seat) { return seat.game == gameId; });
    const RoomLobbyArgs& args = _screen.args();
    auto slot = std::make_shared<GameSlot>();
    slot->session = new GameSession(gameId, _kids(), colour, _screen.myName(), args.wsToken, args.gameUrl, &_screen);
    if (!opponentName.isEmpty())
        slot->opponentName = opponentName;
    slot->roomName = roomName;
    _st._slots.append(slot);
    _st._slotsRev->bump();

    // The timer and the signal handlers get a weak handle. A strong one in the slot's own timer
    // could keep the slot alive through itself.
    const std::weak_ptr<GameSlot> held = slot;
    if (guardTenG) {
        slot->guardTenG = true;
        // The first state, a "no_game" status or this timeout ends the guard, whichever comes
        // first. The timeout opens the board even when the line stays silent.
        slot->guardTimer = Clock::current().singleShot(kRejoinGuardMs, this, [this, held] {
            const std::shared_ptr<GameSlot> s = held.lock();
            if (!s || !s->guardTenG || !_screen.isShown() || !_listed(s.get()))
                return;
            s->guardTenG = false;
            openBoard();
        });
    }
    RealtimeClient* link = &slot->session->client();
    // A delivery already queued can still arrive after releaseSlot disconnects, which is why the
    // handlers check the list again.
    slot->stateSub = connect(
        link, &RealtimeClient::states, this, [this, held](const GameState& state) { _onState(held, state); },
        Qt::QueuedConnection);
    slot->statusSub = connect(
        link, &RealtimeClient::status, this, [this, held](const QString& status) { _onStatus(held, status); },
        Qt::QueuedConnection);
    if (!guardTenG)
        openBoard();
}

void LobbySlots::_onState(const std::weak_ptr<GameSlot>& held, const GameState& state)
{
    const std::shared_ptr<GameSlot> slot = held.lock();
    if (!slot || !_screen.isShown() || !_listed(slot.get()))
        return;
    const bool finished = state.status == u"finished";
    // The first state of a rejoined game settles its guard: a game lost by line while the member
    // was away gets only a message and a release, any other opens the board.
    if (slot->guardTenG) {
        slot->guardTenG = false;
        slot->guardTimer.cancel();
        const Json result = state.result ? *state.result : Json::object();
        if (room_lobby_screen::lostByLineWhileAway(state.status, kvjson::stringOr(result, "reason"),
                                                   kvjson::stringOr(result, "winner"), slot->session->color())) {
            _screen._snack(QStringLiteral("前回の対局は回線切れ負けで終了しました。結果はロビーの[棋譜]からご確認下さい。"));
            // Put off so that the slot is not torn down inside its own state handler. The early
            // return is enough, as releaseSlot refreshes the lobby and tries the kept seats
            // itself.
            _later([this, held] {
                if (const std::shared_ptr<GameSlot> s = held.lock())
                    releaseSlot(s, false);
            });
            return;
        }
        openBoard();
    }
    // A finished game with no host open is skipped here because its release below shows the tool
    // bar.
    if (!finished || _st._boardsOpen)
        _screen._showToolBar();
    if (finished && !_st._boardsOpen) {
        // A game that ends while the member is in the lobby leaves no board behind.
        _later([this, held] {
            if (const std::shared_ptr<GameSlot> s = held.lock())
                releaseSlot(s, false);
        });
    }
    // Queued behind any release above, so the seat plan sees the list without that board. With the
    // host open the slot stays, but the active count has already dropped.
    if (finished)
        _later([this] { openPendingSeat(); });
}

void LobbySlots::_onStatus(const std::weak_ptr<GameSlot>& held, const QString& status)
{
    const std::shared_ptr<GameSlot> slot = held.lock();
    if (status != u"no_game" || !slot || !_screen.isShown() || !_listed(slot.get()))
        return;
    slot->guardTenG = false;
    slot->guardTimer.cancel();
    const RealtimeClient& link = slot->session->client();
    // Worked out now and captured by value, as the session may be gone when the queued step runs.
    // A window text takes precedence; without one, a short message shows only while the host is
    // closed.
    const std::optional<QString> dialogText = seat_notice_314::seatDropWindowText(link.seatDrop(), link.noGameError());
    if (!dialogText && !_st._boardsOpen)
        _screen._snack(seat_notice_314::lobbyNoGameText332(link.noGameError()));
    _later([this, held, dialogText] {
        const auto release = [this, held] {
            const std::shared_ptr<GameSlot> s = held.lock();
            if (s && _screen.isShown())
                releaseSlot(s, false);
        };
        if (!dialogText) {
            release();
            return;
        }
        // The slot stays listed until the window closes. If the host's closing has released it
        // meanwhile, the late release does no more than bump the counter.
        _st._seatWindow->show(*dialogText, [this](const QString& text) { return lessonWindow(text); })
            .onDone(this, [release](const Outcome<std::monostate>&) { release(); });
    });
}

void LobbySlots::openBoard()
{
    if (_st._slots.isEmpty() || _st._boardsOpen)
        return;
    KvNavigator* navigator = KvNavigator::of(&_screen);
    if (!navigator)
        return;
    // Set only once a navigator is found, so a failed attempt does not block later ones.
    // _hostClosed clears it.
    _screen.setBoardsOpen(true);
    const RoomLobbyArgs& args = _screen.args();
    MultiGameArgs host;
    host.gameUrl = args.gameUrl;
    // The host gets the lobby's own list, not a copy, so the list must outlive the host.
    host.gameSlots = &_st._slots;
    host.rev = _st._slotsRev;
    host.kids = _kids();
    host.room = _st._room;
    host.memberType = args.memberType;
    host.myName = _screen.myName();
    host.multiRoom = _multiRoom();
    LobbyClient* link = _st._lobby;
    // The host may outlive the lobby client. The guarded pointer then reads null: activity is
    // dropped, and a lesson extension below resolves at once with no value.
    host.onActivity = [link = QPointer<LobbyClient>(link)](const std::optional<QString>& state) {
        if (link)
            link->setActivity(state);
    };
    host.onRelease = [this](const std::shared_ptr<GameSlot>& slot) { releaseSlot(slot, true); };
    host.token = args.wsToken;
    host.apiBase = args.api ? args.api->baseUrl() : QString();
    host.onLessonExtend = [link = QPointer<LobbyClient>(link)](const QString& gameId) {
        return link ? link->lessonExtend(gameId) : Pending<std::optional<Json>>::resolved(std::nullopt);
    };
    navigator->push(new MultiGameScreen(std::move(host)))
        .onDone(this, [this](const Outcome<std::optional<std::monostate>>&) { _hostClosed(); });
}

void LobbySlots::_hostClosed()
{
    // Cleared before the early return, since openBoard refuses to push a host while the flag is
    // set.
    _screen.setBoardsOpen(false);
    if (!_screen.isShown() || !_st._lobby)
        return;
    _st._lobby->setReviewSpan(gEnvSettings().kentouUpper);
    // Iterates over a copy because releaseSlot removes from the real list and may add to it
    // through openPendingSeat. Running games are left in place, so openBoard can show them again.
    const QList<std::shared_ptr<GameSlot>> boards = _st._slots;
    for (const std::shared_ptr<GameSlot>& slot : boards) {
        if (slot->session->finished())
            releaseSlot(slot, true);
        else if (slot->session->noGame())
            releaseSlot(slot, false);
    }
    if (!_multiRoom())
        _st._seeking = false;
    _screen._requestRoom();
    _screen._loadRecord();
    _screen._showToolBar();
    // Needed even though releaseSlot tries the seats too: the loop may have released nothing.
    openPendingSeat();
}

void LobbySlots::releaseSlot(const std::shared_ptr<GameSlot>& slot, bool byUser)
{
    // Removal comes first and decides the rest, so a null or already released slot only bumps the
    // counter. `slot` must not refer to the list's own element, which removeOne destroys.
    if (!slot || !_st._slots.removeOne(slot)) {
        _st._slotsRev->bump();
        return;
    }
    disconnect(slot->stateSub);
    disconnect(slot->statusSub);
    slot->guardTenG = false;
    slot->guardTimer.cancel();
    if (_st._lobby)
        _st._lobby->leaveGame(slot->session->gameId(), byUser);
    GameSession* session = slot->session;
    session->close();
    _st._slotsRev->bump();
    // The host let go of the board in the raise; the session goes after it.
    session->deleteLater();
    if (_screen.isShown() && _st._lobby) {
        _screen._showToolBar();
        _screen._requestRoom();
        _screen._loadRecord();
    }
    openPendingSeat();
}

void LobbySlots::openPendingSeat()
{
    if (!_screen.isShown() || _st._pendingSeats.isEmpty())
        return;
    const int boards = int(_st._slots.size());
    const room_lobby_screen::SeatPlan plan = room_lobby_screen::pendingSeatPlan(
        int(_st._pendingSeats.size()), boards, activeCount(), _multiRoom());
    if (plan.open > 0) {
        // Read before the loop, because adoptSession may open the host and change the flag.
        const bool hostWasOpen = _st._boardsOpen;
        // The outer optional tells whether a seat was opened at all, the inner one whether that
        // seat named a room.
        std::optional<std::optional<qint64>> firstRoom;
        // The list can shrink by more than one a turn, as adoptSession also drops seats of the
        // same game. With two kept seats for one game and a plan of 2, the first turn empties the
        // list.
        for (int i = 0; i < plan.open && !_st._pendingSeats.isEmpty(); ++i) {
            const MatchInfo seat = _st._pendingSeats.takeFirst();
            if (holds(seat.game))
                continue;
            adoptSession(seat.game, int(seat.yourColor), seat.opponentName.isEmpty() ? seat.opponent : seat.opponentName,
                         roomOfMatch(seat));
            if (!firstRoom)
                firstRoom = seat.room;
        }
        _screen._showToolBar();
        // A host that was already open gets a window, as the new board appears behind the current
        // one. One window is shown however many seats opened, with the first one's room.
        if (hostWasOpen && firstRoom)
            _st._seatWindow->show(room_lobby_screen::seatOpenedText(*firstRoom),
                                  [this](const QString& text) { return lessonWindow(text); });
        return;
    }
    if (!plan.notice)
        return;
    const MatchInfo& first = _st._pendingSeats.first();
    // This method runs after each release and finished game, so the game id is remembered to keep
    // the same notice from returning.
    if (_st._seatNoticed.contains(first.game))
        return;
    _st._seatNoticed.insert(first.game);
    _st._seatWindow->show(room_lobby_screen::seatWaitsText(first.room),
                          [this](const QString& text) { return lessonWindow(text); });
}

Pending<std::monostate> LobbySlots::lessonWindow(const QString& text)
{
    // Resolved at once rather than left pending, so that a caller waiting to release a board still
    // goes on.
    if (!_screen.isShown() || text.isEmpty())
        return Pending<std::monostate>::resolved({});
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::closes);
    auto* body = new QLabel(text);
    // Markup characters in the text are shown as they are, not interpreted.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    QFont font = body->font();
    font.setPointSizeF(13);
    body->setFont(font);
    dialog->setContent(body);
    dialog->addButton(QStringLiteral("了解"), true);
    Promise<std::monostate> closed;
    // The button and a tap outside end the same way; the result is not looked at.
    dialog->open(KvNavigator::of(&_screen)).onDone(this, [closed](const Outcome<std::optional<bool>>&) {
        closed.resolve({});
    });
    return closed.pending();
}

void LobbySlots::dispose()
{
    // The list is emptied first, so callbacks still queued no longer find their slots; the local
    // copy keeps the slots alive for the loop. Unlike releaseSlot, this neither calls leaveGame
    // nor opens kept seats.
    const QList<std::shared_ptr<GameSlot>> boards = std::exchange(_st._slots, {});
    for (const std::shared_ptr<GameSlot>& slot : boards) {
        disconnect(slot->stateSub);
        disconnect(slot->statusSub);
        slot->guardTimer.cancel();
        slot->session->close();
        slot->session->deleteLater();
    }
    // An open host learns that its boards are gone.
    _st._slotsRev->bump();
}
