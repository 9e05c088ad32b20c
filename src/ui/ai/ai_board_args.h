#pragma once

#include "util/ai/kv_ai_game_ref.h"

#include <QString>

#include <optional>

// What a screen hands the AI board: the API base and the member's token, the game, the
// title text, whether the board is seen from white, and the move shown first (-1: the last).
struct AiBoardArgs {
    QString apiBase;
    std::optional<QString> token;
    KvAiGameRef game;
    QString title;
    bool whiteView = false;
    int startMove = -1;
};
