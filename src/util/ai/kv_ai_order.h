#pragma once

#include "util/ai/kv_ai_q_draft.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// An order of one job: its type ("A", "B", "C" or "Q"), the side, and only what the type
// takes: the positions of "B", the stage of "C" (1-based), the questioned answer and the
// questions of "Q".
struct KvAiOrder {
    KvAiOrder(QString type, QString side) : type(std::move(type)), side(std::move(side)) {}

    QString type;
    QString side;
    std::optional<QList<int>> turns;
    std::optional<int> stage;
    std::optional<qint64> parent;
    std::optional<QList<KvAiQDraft>> questions;

    // {"info_id"?, "type", "side", then only the keys given, in this order}: the AI
    // service's start body with the info id, the study room's order body without.
    Json toJson(std::optional<qint64> infoId = std::nullopt) const;
};
