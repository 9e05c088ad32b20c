#pragma once

#include "util/json/json.h"

#include <QList>
#include <QString>

// A finished game handed to the AI board: the service's id of the game, "net" for a game
// played in real time or "mail" for a correspondence game, its moves as replay move maps
// {"color": "B" or "W", "x", "y"} (x and y null for a pass), and the board size.
struct KvAiGameRef {
    QString gameId;
    QString kind;
    QList<Json> moves;
    int size = 19;

    // The moves as the AI service takes them: one [colour, x, y] per move, the colour the
    // text form of "color", x and y as they are (null for a pass or when missing).
    Json wireMoves() const;
};
