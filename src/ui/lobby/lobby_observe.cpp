/*
 * Keeps the sessions of watched games in the shared RoomLobbyState and opens the screen that shows
 * them. observeMulti plans a request, creates the missing sessions and pushes the host;
 * closeObserve349 removes one session and dispose removes them all. The room and status connection
 * of a session sit in side maps keyed by its pointer, so they must be removed together with it.
 * Changes to the list are followed by a bump of _observedRev, which tells the host to read it
 * again.
 */
#include "ui/lobby/lobby_observe.h"

#include "net/api/api_client.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "net/lobby/lobby_client.h"
#include "net/room_lobby/observe_launch.h"
#include "ui/frame/kv_navigator.h"
#include "ui/game/multi_board_screen.h"
#include "ui/lobby/room_lobby_screen.h"
#include "util/async/kv_revision.h"
#include "util/store/env_settings_global.h"

#include <QPointer>

LobbyObserve::LobbyObserve(RoomLobbyScreen& screen, RoomLobbyState& st) : QObject(&screen), _screen(screen), _st(st)
{
}

bool LobbyObserve::_kids() const
{
    const QString& type = _screen.args().memberType;
    return type == u"kids" || type == u"porume_member";
}

void LobbyObserve::observeMulti(const QList<qint64>& ids, bool kentou)
{
    QList<room_lobby_screen::WatchedGame> watched;
    for (const GameSession* session : std::as_const(_st._observed))
        watched.append({session->gameId(), session->finished()});
    const RoomLobbyArgs& args = _screen.args();
    // The plan settles the whole request before anything changes: whether there is nothing to do,
    // a refusal text, the games to announce, the sessions to create and the board to show first.
    const room_lobby_screen::ObservePlan plan =
        room_lobby_screen::observePlan(ids, watched, _st._games, args.memberType, _st._observeCurrent);
    if (plan.nothing)
        return;
    if (plan.refusal) {
        _screen._snack(*plan.refusal);
        return;
    }
    // This check and the navigator check come before any session is made, so returning here leaves
    // the watched list untouched.
    if (_st._observeOpen)
        return;
    KvNavigator* navigator = KvNavigator::of(&_screen);
    if (!navigator)
        return;
    if (_st._lobby)
        for (const qint64 id : plan.announce)
            _st._lobby->observeGame(id);
    for (const qint64 id : plan.newIds) {
        auto* session =
            new GameSession(QString::number(id), _kids(), 0, _screen.myName(), args.wsToken, args.gameUrl, &_screen);
        _st._observed.append(session);
        // The games list is the current room's: the game stays in it while the lobby moves on.
        _st._observedRooms.insert(session, _st._room);
        // Queued because a status can lead to closeObserve349, which closes the session; the
        // client thus finishes emitting first. The connection is stored so that it can be cut when
        // the session is dropped.
        _st._observeSubs.insert(session, connect(
                                             &session->client(), &RealtimeClient::status, this,
                                             [this, session](const QString& status) { _onStatus(session, status); },
                                             Qt::QueuedConnection));
    }
    // One bump covers the whole batch, and reopening the host on games already watched needs none.
    if (!plan.newIds.isEmpty())
        _st._observedRev->bump();

    _st._observeOpen = true;
    _screen._showToolBar();
    _screen._showBanners();
    MultiObserveArgs host;
    host.gameUrl = args.gameUrl;
    // A pointer to the live list, not a copy: later removals show up in the host through the same
    // list.
    host.sessions = &_st._observed;
    host.rev = _st._observedRev;
    host.firstGameId = plan.first;
    if (kentou)
        host.reviewGameId = plan.first;
    host.onClose = [this](GameSession* session) { closeObserve349(session); };
    host.onCurrent = [this](const QString& gameId) { _st._observeCurrent = gameId; };
    host.kids = _kids();
    host.room = _st._room;
    host.roomOf = [this](const GameSession* session) { return _st._observedRooms.value(session); };
    host.memberType = args.memberType;
    host.myName = _screen.myName();
    // The callback holds a guarded pointer instead of reading _st, so a call after the link is
    // destroyed does nothing.
    host.onActivity = [link = QPointer<LobbyClient>(_st._lobby)](const std::optional<QString>& state) {
        if (link)
            link->setActivity(state);
    };
    host.token = args.wsToken;
    host.apiBase = args.api ? args.api->baseUrl() : QString();
    navigator->push(new MultiObserveScreen(std::move(host)))
        .onDone(this, [this](const Outcome<std::optional<std::monostate>>&) { _hostClosed(); });
}

void LobbyObserve::_hostClosed()
{
    // Cleared before the early return, since a flag left set would make observeMulti refuse to
    // open the host again.
    _st._observeOpen = false;
    if (!_screen.isShown() || !_st._lobby)
        return;
    // The setting is read afresh, so a change made while the host was open reaches the link.
    _st._lobby->setReviewSpan(gEnvSettings().kentouUpper);
    _st._selGames.clear();
    _screen._showGames();
    _screen._showToolBar();
    _screen._showBanners();
    _st._lobby->requestList();
}

void LobbyObserve::_onStatus(GameSession* session, const QString& status)
{
    // The game is gone from the server: its board goes without a word.
    if (status == u"no_game" && _st._observed.contains(session))
        closeObserve349(session);
}

void LobbyObserve::closeObserve349(GameSession* session)
{
    // A session no longer in the list was already dropped. The bump still makes the host refresh,
    // and the pointer is not dereferenced.
    if (!_st._observed.removeOne(session)) {
        _st._observedRev->bump();
        return;
    }
    disconnect(_st._observeSubs.take(session));
    _st._observedRooms.remove(session);
    // The server is told only when the id is a number; an id such as "12a" fails the conversion
    // and is skipped.
    bool numeric = false;
    const qint64 id = session->gameId().toLongLong(&numeric);
    if (numeric && _st._lobby)
        _st._lobby->unobserveGame(id);
    session->close();
    // Raised after the session has left the list and before it is deleted, so a host that reads
    // the list now no longer finds it.
    _st._observedRev->bump();
    // The host let go of the board in the raise; the session goes after it.
    session->deleteLater();
    if (_screen.isShown()) {
        _screen._showToolBar();
        _screen._showBanners();
    }
}

void LobbyObserve::dispose()
{
    // The list is emptied first and the loop runs over a local copy, so code reacting to a close
    // finds no watched games. deleteLater keeps the objects alive past the final bump.
    const QList<GameSession*> sessions = std::exchange(_st._observed, {});
    _st._observedRooms.clear();
    for (GameSession* session : sessions) {
        disconnect(_st._observeSubs.take(session));
        session->close();
        session->deleteLater();
    }
    _st._observedRev->bump();
}
