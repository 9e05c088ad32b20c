#pragma once

#include "util/async/pending.h"

#include <QObject>
#include <QString>

#include <optional>
#include <variant>

class RoomLobbyScreen;
struct Failure;

// The lobby's row of small buttons and what they start: the guide with the way to the
// practice board, the rest switch, the moves between rooms over the same lobby link, the
// way into the correspondence room; and the correspondence inbox poll behind them, which
// feeds the unread counts and the one-time notice from the service's office.
class LobbyRoomMoves : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMailPollMs = 30'000;

    explicit LobbyRoomMoves(RoomLobbyScreen& screen);

    // The lobby's start: the first inbox poll and the 30 s poll after it.
    void start();

    // Makes `room` the current real-time room on the open link.
    void _switchNetRoom(const QString& room);
    // Enters the correspondence room (`room`: the room to show first, none for the
    // member's choice there).
    void _moveToMailRoom(const std::optional<QString>& room);
    // One inbox poll; completes when it is over, whatever its outcome. A poll asked for
    // while one runs joins it.
    Pending<std::monostate> _refreshMailCount();
    // The office-notice dialog, at most once per lobby.
    void _maybeShowNotice();
    void _showGuide();
    // The room-move dialog of the basic information card.
    void _roomMove();
    // "休憩" and "解除".
    void _flipAway();

private:
    void _enterMailRoom(const std::optional<QString>& room);
    void _failMailEntry(const Failure& failure);
    void _mailRoomLeft(const std::optional<QString>& result);
    void _pollInbox(Promise<std::monostate> done);

    RoomLobbyScreen& _s;
    std::optional<Pending<std::monostate>> _polling;
    bool _enteringMail = false;
};
