#pragma once

#include "util/json/json_fwd.h"

#include <QString>

// One choice of the record search's rank band (an element of "ladder").
struct RankRung {
    qint64 rank = 0;  // sent in "rank_band"
    QString label;

    static RankRung fromJson(const Json& element);
};
