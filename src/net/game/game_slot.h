#pragma once

#include "util/async/clock.h"

#include <QMetaObject>
#include <QString>

#include <optional>

class GameSession;

// One board the member plays: the game's session and the lobby's two subscriptions to its
// link. The lobby owns it and its session; the playing host only reads it.
struct GameSlot {
    GameSession* session = nullptr;
    std::optional<QString> opponentName;  // as the board names the opponent; never empty
    QString roomName;  // the room the game was made in; empty when the lobby does not know it
    QMetaObject::Connection stateSub;
    QMetaObject::Connection statusSub;
    // A rejoined game waits for its first state (or 4 s) before its board opens.
    bool guardTenG = false;
    Timer guardTimer;
};
