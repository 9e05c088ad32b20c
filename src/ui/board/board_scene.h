#pragma once

#include "engine/board_point.h"

#include <QList>
#include <QSet>

#include <optional>

// What a board shows, whichever painter draws it: the position with its last move, the
// endgame marks and a translucent ghost stone.
struct BoardScene {
    QList<int> board;                 // n × n, index x + n × y: 0 empty, 1 black, 2 white
    std::optional<Pt> ghost;
    int ghostColor = 1;
    std::optional<int> ghostOpacity;  // transparency in percent; no ghost without it
    int lastIndex = -1;
    QSet<int> dead;
    QSet<int> inserted;
    QSet<int> seki;
};
