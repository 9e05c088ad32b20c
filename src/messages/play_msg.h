#pragma once

#include <QString>

// The sentences of resignations, time-outs and lost connections in a game. `winner` is
// the winner's colour word (黒 or 白); `kids`, set for kids and porume members, words a
// resignation more plainly.
class PlayMsg {
public:
    PlayMsg() = delete;

    // To the player who resigned.
    static QString resignLose(bool kids, const QString& winner);
    // To the winner: `name` resigned; the congratulation on a line of its own.
    static QString resignResult(bool kids, const QString& name, const QString& winner);
    // To a watcher: `name` resigned.
    static QString resignObserved(bool kids, const QString& name, const QString& winner);
    // To a watcher: the loser's time ran out.
    static QString timeoutObserved(const QString& winner);
    // A player's connection was lost in a game under way.
    static QString lineLostOpp(const QString& name);
    // A player's connection was lost before the game began.
    static QString lineLostPregame(const QString& name);
};
