#pragma once

#include "net/game/game_slot.h"
#include "ui/lobby/room_lobby_state.h"
#include "util/async/pending.h"

#include <QObject>
#include <QString>

#include <memory>
#include <variant>

class RoomLobbyScreen;
struct GameState;

// The boards the member plays, owned by the lobby: one game session per board, at most
// four, each with the lobby's subscriptions to its game and line. The lobby makes a board
// when a game is matched, rejoined or taken from a kept seat, pushes the playing host
// (which reads the lobby's list and learns of every change through its change counter),
// releases boards, and opens kept seats when boards come free.
class LobbySlots : public QObject {
    Q_OBJECT
public:
    LobbySlots(RoomLobbyScreen& screen, RoomLobbyState& st);

    // Makes a board for a played game, unless one holds the game already; with `guardTenG`
    // (a rejoined game) its host opens at the game's first state, or after 4 s. `roomName`
    // is the game's own room, empty when not known.
    void adoptSession(const QString& gameId, int colour, const QString& opponentName, const QString& roomName,
                      bool guardTenG = false);
    // The room a matched game was made in: the one the match names, else the current room.
    QString roomOfMatch(const MatchInfo& info) const;
    // Pushes the playing host, unless it is open or there is no board.
    void openBoard();
    // Gives one board up; `byUser`: the member left it (else the server's end did).
    void releaseSlot(const std::shared_ptr<GameSlot>& slot, bool byUser = true);
    // Opens kept seats on free boards, or tells once that a seat waits for a finished
    // board to close.
    void openPendingSeat();
    // A notice dialog over every page, ended when it closes: "コルヴァン" over the text and
    // one button "了解"; a tap outside closes it too. Nothing for an empty text or a gone
    // screen.
    Pending<std::monostate> lessonWindow(const QString& text);

    // Whether a board holds the game.
    bool holds(const QString& gameId) const;
    // Boards whose games are neither finished nor gone.
    int activeCount() const;
    // The lobby closes: every board's subscriptions end and its session closes; nothing
    // is sent to the lobby.
    void dispose();

    // Time a rejoined game waits for its first state before its board opens.
    static constexpr qint64 kRejoinGuardMs = 4000;

private:
    void _onState(const std::weak_ptr<GameSlot>& held, const GameState& state);
    void _onStatus(const std::weak_ptr<GameSlot>& held, const QString& status);
    void _hostClosed();
    bool _multiRoom() const;
    bool _kids() const;
    bool _listed(const GameSlot* slot) const;
    void _later(std::function<void()> fn);

    RoomLobbyScreen& _screen;
    RoomLobbyState& _st;
};
