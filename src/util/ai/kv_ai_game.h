#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QPoint>
#include <QString>

// One move of a game as the AI service holds it: its colour text and the point, -1, -1
// for a pass or an unreadable coordinate.
struct KvAiMove {
    QString color;
    int x = -1;
    int y = -1;

    // An array [colour, x, y] of at least three values.
    static KvAiMove of(const Json& entry);
};

// The game as the AI service holds it: its size, setup stones and moves. "komi" is sent
// too and has no use here.
struct KvAiGame {
    int size = 19;
    QList<QPoint> ab;
    QList<QPoint> aw;
    QList<KvAiMove> moves;

    static KvAiGame fromJson(const Json& object);
};
