/*
 * Reads the service's form of a game, with board size, setup stones and moves, keeping each list
 * within kPoints entries. The size is taken as sent, so range checks are left to the caller.
 */
#include "util/ai/kv_ai_game.h"

#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_read.h"
#include "util/json/json.h"

KvAiMove KvAiMove::of(const Json& entry)
{
    KvAiMove move;
    if (!entry.is_array() || entry.size() < 3)
        return move;
    move.color = kvjson::textForm(entry[0]).left(kv_ai_bounds::kText);
    move.x = kv_ai_read::intOr(entry[1], -1);
    move.y = kv_ai_read::intOr(entry[2], -1);
    return move;
}

KvAiGame KvAiGame::fromJson(const Json& object)
{
    KvAiGame game;
    game.size = kv_ai_read::intOr(object, "size", 19);
    game.ab = kv_ai_read::points(object, "ab", 0, kv_ai_bounds::kPoints);
    game.aw = kv_ai_read::points(object, "aw", 0, kv_ai_bounds::kPoints);
    if (const Json* moves = kvjson::member(object, "moves"); moves && moves->is_array()) {
        for (const Json& e : *moves) {
            // Counts the moves kept, so malformed entries are skipped without using up the bound.
            if (game.moves.size() >= kv_ai_bounds::kPoints)
                break;
            if (e.is_array() && e.size() >= 3)
                game.moves.append(KvAiMove::of(e));
        }
    }
    return game;
}
