/*
 * Writes a question draft as JSON, its point as an [x, y] array.
 */
#include "util/ai/kv_ai_q_draft.h"

#include "util/json/json.h"

Json KvAiQDraft::toJson() const
{
    return Json{{"t", t}, {"line", line}, {"k", k}, {"move", Json::array({move.x(), move.y()})}};
}
