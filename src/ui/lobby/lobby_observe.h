#pragma once

#include "ui/lobby/room_lobby_state.h"

#include <QList>
#include <QObject>

class GameSession;
class RoomLobbyScreen;

// The games the member watches, owned by the lobby: one game session of colour 0 per
// game, at most four, in the order they were added. The lobby checks a request against
// the limits, tells the lobby server of the running games, makes the sessions and pushes
// the watching host, which reads the lobby's list and follows its change counter. Closing
// the host leaves the sessions running; stopping to watch one game tells the server.
class LobbyObserve : public QObject {
    Q_OBJECT
public:
    LobbyObserve(RoomLobbyScreen& screen, RoomLobbyState& st);

    // Starts watching `ids` (in selection order) and pushes the watching host; with
    // `kentou` the first new board opens its study. An empty list reopens the host on the
    // games already watched, at the board shown last. A refusal is a notice and nothing
    // else; nothing happens while the host is open.
    void observeMulti(const QList<qint64>& ids, bool kentou = false);
    // Stops watching one game: its session ends and the lobby server is told, also for a
    // finished game. Called by the host's leave button and for a game gone from the server.
    void closeObserve349(GameSession* session);
    // The lobby closes: every session ends without a word to the lobby server.
    void dispose();

private:
    void _hostClosed();
    void _onStatus(GameSession* session, const QString& status);
    bool _kids() const;

    RoomLobbyScreen& _screen;
    RoomLobbyState& _st;
};
