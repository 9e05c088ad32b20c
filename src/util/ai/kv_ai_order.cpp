/*
 * Writes an order as a JSON object, leaving out each optional member that is not set, so the
 * caller's choice of fields alone decides the keys.
 */
#include "util/ai/kv_ai_order.h"

#include "util/json/json.h"

Json KvAiOrder::toJson(std::optional<qint64> infoId) const
{
    Json body = Json::object();
    if (infoId)
        body["info_id"] = *infoId;
    body["type"] = kvjson::fromQString(type);
    body["side"] = kvjson::fromQString(side);
    // Tests presence, not content: a list that is set but empty is still sent as [].
    if (turns) {
        Json list = Json::array();
        for (const int t : *turns)
            list.push_back(t);
        body["turns"] = std::move(list);
    }
    if (stage)
        body["stage"] = *stage;
    if (parent)
        body["parent"] = *parent;
    if (questions) {
        Json list = Json::array();
        for (const KvAiQDraft& q : *questions)
            list.push_back(q.toJson());
        body["questions"] = std::move(list);
    }
    return body;
}
