/*
 * Reads the AI home of a game, with its modes, saved jobs, stages and limits, from the service's
 * JSON. Members are read leniently: one that is missing or unreadable takes a default and does not
 * fail the whole object. Lists are cut at their bounds while they are read, and the nested game is
 * kept only if its board size can be used.
 */
#include "util/ai/kv_ai_home.h"

#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_read.h"
#include "util/json/json.h"

using kv_ai_read::text;

namespace {

// Board sizes the program can set up; a game of another size is none.
constexpr int kAiBoardMin = 2;
constexpr int kAiBoardMax = 25;

}  // namespace

KvAiMode KvAiMode::fromJson(const Json& object)
{
    KvAiMode m;
    m.mode = kv_ai_read::intOr(object, "mode", 1);
    m.name = text(object, "name");
    m.minutes = kv_ai_read::intOr(object, "minutes", 1);
    m.fee = kv_ai_read::int64Or(object, "fee", 0);
    m.waitText = text(object, "wait_text");
    return m;
}

KvAiJobBrief KvAiJobBrief::fromJson(const Json& object)
{
    KvAiJobBrief j;
    j.id = kv_ai_read::int64Or(object, "id", 0);
    j.type = text(object, "type");
    j.typeName = text(object, "type_name");
    j.modeName = text(object, "mode_name");
    j.status = text(object, "status");
    j.charge = text(object, "charge");
    j.createdAt = text(object, "created_at");
    j.error = text(object, "error");
    // Stays none when absent, so that kvAiStatusText can leave out the remaining time instead of
    // showing 0:00.
    j.leftSec = kv_ai_read::int64OrNull(object, "left_sec");
    return j;
}

std::optional<KvAiMode> KvAiHome::myMode() const
{
    for (const KvAiMode& m : modes) {
        if (m.mode == mode)
            return m;
    }
    // The member's mode may not be among those on offer; callers then get the first, and must
    // handle none when the list is empty.
    return modes.isEmpty() ? std::nullopt : std::optional(modes.first());
}

KvAiHome KvAiHome::fromJson(const Json& object)
{
    KvAiHome h;
    h.enabled = kv_ai_read::flag(object, "enabled");
    h.infoId = kv_ai_read::int64Or(object, "info_id", 0);
    h.mode = kv_ai_read::intOr(object, "mode", 1);
    h.side = text(object, "side");
    h.notice = text(object, "notice");
    h.isPlayer = kv_ai_read::flag(object, "is_player");
    kv_ai_read::eachObject(object, "modes", kv_ai_bounds::kChoices,
                           [&h](const Json& e) { h.modes.append(KvAiMode::fromJson(e)); });
    kv_ai_read::eachObject(object, "saved", kv_ai_bounds::kJobs,
                           [&h](const Json& e) { h.saved.append(KvAiJobBrief::fromJson(e)); });
    kv_ai_read::eachObject(object, "stages", kv_ai_bounds::kChoices, [&h](const Json& e) {
        const Json* range = kvjson::member(e, "range");
        // Only the shape is checked here. A range whose end lies before its start is kept, since
        // kvAiStageEmpty reads that as a stage without moves.
        if (range && range->is_array() && range->size() == 2)
            h.stages.append({kv_ai_read::intOr((*range)[0], 0), kv_ai_read::intOr((*range)[1], 0)});
    });
    h.questionMax = kv_ai_read::intOr(object, "question_max", 5);
    h.maxTurns = kv_ai_read::intOr(object, "max_turns", 5);
    if (const Json* game = kv_ai_read::objectAt(object, "game")) {
        KvAiGame g = KvAiGame::fromJson(*game);
        // A game without a "size" was given 19 and passes; a size of 1 or 26 leaves game none
        // while the rest of the home stays usable.
        if (g.size >= kAiBoardMin && g.size <= kAiBoardMax)
            h.game = std::move(g);
    }
    return h;
}
