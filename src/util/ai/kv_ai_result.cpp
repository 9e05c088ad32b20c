/*
 * Turns the JSON answer of an analysis job into plain value structs. KvAiResult::fromJson is the
 * entry point: it reads the top object and hands nested objects to the fromJson of the smaller
 * types, two of which share aiCandsOf for their candidate lists. A missing field leaves a default
 * or an empty optional behind instead of stopping the read, so callers must check the optionals
 * before using them.
 */
#include "util/ai/kv_ai_result.h"

#include "util/ai/ai_logic_320.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_read.h"
#include "util/json/json.h"

using kv_ai_read::realOrNull;

namespace {

QList<KvAiCand> aiCandsOf(const Json& object, const char* key)
{
    QList<KvAiCand> out;
    // The reserved size is capped at kCands too, so an oversized list cannot force an oversized
    // allocation.
    out.reserve(kv_ai_read::entriesAt(object, key, kv_ai_bounds::kCands));
    kv_ai_read::eachObject(object, key, kv_ai_bounds::kCands,
                           [&out](const Json& e) { out.append(KvAiCand::fromJson(e)); });
    return out;
}

}  // namespace

KvAiCand KvAiCand::fromJson(const Json& object)
{
    KvAiCand c;
    c.x = kv_ai_read::intOr(object, "x", -1);
    c.y = kv_ai_read::intOr(object, "y", -1);
    c.wr = realOrNull(object, "wr");
    c.lead = realOrNull(object, "lead");
    c.pv = kv_ai_read::points(object, "pv", -1, kv_ai_bounds::kLine);
    c.dWr = realOrNull(object, "d_wr");
    c.dLead = realOrNull(object, "d_lead");
    return c;
}

KvAiPos KvAiPos::fromJson(const Json& object)
{
    KvAiPos p;
    p.t = kv_ai_read::intOr(object, "t", 0);
    // Passing the member itself as the fallback keeps the struct's own default in one place.
    p.c = kv_ai_read::text(object, "c", p.c);
    if (const Json* actual = kv_ai_read::objectAt(object, "actual")) {
        p.actualWr = realOrNull(*actual, "wr");
        p.actualLead = realOrNull(*actual, "lead");
    }
    p.cands = aiCandsOf(object, "cands");
    return p;
}

KvAiGood KvAiGood::fromJson(const Json& object)
{
    return {kv_ai_read::intOr(object, "m", 0), realOrNull(object, "gap")};
}

KvAiQAnswer KvAiQAnswer::fromJson(const Json& object)
{
    KvAiQAnswer q;
    q.t = kv_ai_read::intOr(object, "t", 0);
    q.line = kv_ai_read::intOr(object, "line", -1);
    q.k = kv_ai_read::intOr(object, "k", 0);
    q.c = kv_ai_read::text(object, "c", q.c);
    // The side falls back to the colour in "c", and to "B" only when both are unusable.
    q.side = kv_ai_read::text(object, "side", kv_ai_read::text(object, "c", QStringLiteral("B")));
    const QString reply = kv_ai_read::text(object, "reply_c");
    // A non-empty "reply_c" wins. Otherwise the replies take the colour opposite to q.c: "B" gives
    // "W", and anything else gives "B".
    q.replyColor = !reply.isEmpty() ? reply : q.c == u"B" ? QStringLiteral("W") : QStringLiteral("B");
    q.base = kv_ai_read::points(object, "base", -1, kv_ai_bounds::kLine);
    // The size is checked before indexing, so [3] leaves the move at its default (0, 0). An
    // unreadable coordinate becomes 0 here, not -1 as in base: [null, 5] gives (0, 5).
    if (const Json* move = kvjson::member(object, "move"); move && move->is_array() && move->size() >= 2)
        q.move = QPoint(kv_ai_read::intOr((*move)[0], 0), kv_ai_read::intOr((*move)[1], 0));
    q.wr = realOrNull(object, "wr");
    q.lead = realOrNull(object, "lead");
    q.dWr = realOrNull(object, "d_wr");
    q.dLead = realOrNull(object, "d_lead");
    q.reply = aiCandsOf(object, "reply");
    return q;
}

const KvAiPos* KvAiResult::posAt(int t) const
{
    // The answer points into pos, so it holds only while this result lives and pos is not changed.
    for (const KvAiPos& p : pos) {
        if (p.t == t)
            return &p;
    }
    return nullptr;
}

KvAiResult KvAiResult::fromJson(const Json& object)
{
    KvAiResult r;
    r.type = kv_ai_read::text(object, "type", r.type);
    r.side = kv_ai_read::text(object, "side", r.side);
    if (const Json* graph = kv_ai_read::objectAt(object, "graph")) {
        r.graphWr = kv_ai_read::reals(*graph, "wr", kv_ai_bounds::kPoints);
        r.graphLead = kv_ai_read::reals(*graph, "lead", kv_ai_bounds::kPoints);
    }
    r.lossWr = kv_ai_read::reals(object, "loss_wr", kv_ai_bounds::kPoints);
    r.lossLead = kv_ai_read::reals(object, "loss_lead", kv_ai_bounds::kPoints);
    // An unreadable entry is dropped here, whereas in the loss lists above it keeps its slot as an
    // empty optional and later indexes do not shift.
    r.bad = kv_ai_read::ints(object, "bad", kv_ai_bounds::kPoints);
    r.good = kv_ai_read::ints(object, "good", kv_ai_bounds::kPoints);
    r.pos.reserve(kv_ai_read::entriesAt(object, "pos", kv_ai_bounds::kPoints));
    kv_ai_read::eachObject(object, "pos", kv_ai_bounds::kPoints,
                           [&r](const Json& e) { r.pos.append(KvAiPos::fromJson(e)); });
    kv_ai_read::eachObject(object, "good_pos", kv_ai_bounds::kJobs,
                           [&r](const Json& e) { r.goodPos.append(KvAiGood::fromJson(e)); });
    kv_ai_read::eachObject(object, "questions", kv_ai_bounds::kJobs,
                           [&r](const Json& e) { r.questions.append(KvAiQAnswer::fromJson(e)); });
    if (const Json* avg = kvjson::member(object, "avg"))
        r.avg = ai_logic_320::kvAiAvgOf(*avg);
    return r;
}
