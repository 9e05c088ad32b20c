#pragma once

#include "net/game/game_state.h"

#include <optional>

// The players' lost lines as a run of states tells them, in the order they went: what a
// game room that saw every state knows of them. A single state holds the lines but not
// their order, so the game session keeps this from its first state for the rooms opened
// on it later.
struct LostLines {
    bool black = false;
    bool white = false;
    // The side whose line went last (white when both went in one state): while both are
    // lost, its allowance is the one the progress cell runs. None before a line went.
    std::optional<int> firstLost;
    // The side whose lost line the status line told last (black when both went in one
    // state).
    std::optional<int> toldLast;

    // The lines of the next state.
    void take(const GameState& state);
    // The lost line a room opened now names: the one lost, or of two the one told last;
    // none while no line is lost.
    std::optional<int> named() const;

    // The state's presence record of `colour` says its line is lost.
    static bool lostIn(const GameState& state, int colour);
};
