#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

struct GameState;

// What besides the result record decides how a finished game is worded for one member.
struct ResultFacts {
    int color = 0;  // 1 or 2 plays the game; anything else watches it
    bool kids = false;
    const GameState* state = nullptr;  // the last state, when there is one
    // What the game link kept from its updates.
    bool noShowBoth = false;
    std::optional<QString> noResultEvent;
    std::optional<int> arbitrationBy;
};

// The sentence that tells a member how a real-time game ended, worded for a winner, a
// loser or a watcher, and the short result words it is built from.
namespace game_result_text {

QString resultMessage(const Json& result, const ResultFacts& facts);

// The colour, the margin and 勝, or the words of a result without those; empty for no
// result and for a held one.
QString winLabel(const std::optional<Json>& result);

// A margin (a number or a numeric text; anything else counts as 0) in points: "半目",
// "0目", n "目" or n "目半".
QString mokuText(const Json& margin);

// The game ended before any endgame and with no moves archived.
bool endedWithoutEndgame(const GameState* state);

}  // namespace game_result_text
