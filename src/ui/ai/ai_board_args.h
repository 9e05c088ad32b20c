#pragma once

#include "net/ai/kv_ai_pro_kentou.h"
#include "util/ai/kv_ai_game_ref.h"

#include <QString>

#include <optional>

// What a screen hands the AI board: the API base and the member's token, the game, the
// title text, whether the board is seen from white, the move shown first (-1: the last),
// and the study room's joint AI when the board orders its jobs through the room.
struct AiBoardArgs {
    QString apiBase;
    std::optional<QString> token;
    KvAiGameRef game;
    QString title;
    bool whiteView = false;
    int startMove = -1;
    std::optional<KvAiProKentou> joint;
};
