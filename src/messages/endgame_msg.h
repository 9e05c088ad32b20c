#pragma once

#include <QString>

// The sentences of a game's end. `result` is the result words the caller makes (the
// winner's colour, the margin and 勝, or the name of a special result); the colour words
// are 黒 and 白.
class EndgameMsg {
public:
    EndgameMsg() = delete;

    // To the player who won.
    static QString win(const QString& result);
    // To the player who lost.
    static QString lose(const QString& result);
    // The result without addressing either player.
    static QString resultObserved(const QString& result);
    // A game lost because one side had no approved endgame proposal.
    static QString noPlanResult(const QString& loser, const QString& winner);
    // To a watcher: play was reopened and `side` moves next.
    static QString reopenedTurnObs(const QString& side);
};
