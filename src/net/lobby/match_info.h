#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The pairing stands and the game begins ("matched").
struct MatchInfo {
    QString game;
    qint64 yourColor = 0;
    QString opponent;  // the opponent's user id
    QString opponentName;
    bool eventSeat = false;
    std::optional<qint64> room;

    static MatchInfo fromJson(const Json& message);
};

// A game the member is still seated in, from "online_ok"; the lobby rejoins those where
// the colour is 1 or 2.
struct RejoinInfo {
    QString game;
    qint64 myColor = 0;
    QString opponent;

    static RejoinInfo fromJson(const Json& object);
};
