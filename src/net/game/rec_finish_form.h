#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

struct GameState;

// The finish dialog's choice: how the game ended and who won, with what the state given
// when the dialog opened allows (its status and its side to move).
struct RecFinishForm {
    QString status;
    int turn = 1;
    QString key;
    QString winner = QStringLiteral("black");  // the member's choice, "black" or "white"

    // The dialog's first choice for `state`; `redo`, a pending result map (or null),
    // presets the way and the winner it names.
    static RecFinishForm start(const GameState& state, const Json* redo = nullptr);

    // Resignation and time-out cannot be chosen before the start or after play stopped.
    bool rowEnabled(const QString& key) const;
    // The chosen way asks who won.
    bool winnerShown() const;
    // The side to move lost: the winner is the other side, not the member's choice.
    bool winnerFixed() const;
    // The winner the dialog shows and answers.
    QString winnerNow() const;
    // The winner that op "result" sends: none for a way without one.
    std::optional<QString> answerWinner() const;
    // The two lines under the choices.
    QString note() const;
};
