#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

// One rank that the member may declare: the usual rank sent to the server, the label of
// the choice list and the service rank the member will start at.
struct KvRankChoice {
    qint64 normal = 0;
    QString label;
    QString net;

    friend bool operator==(const KvRankChoice&, const KvRankChoice&) = default;
};

namespace declare_rank_323 {

// The choices of a login reply's "declare_rank_choices": items that are objects with a
// numeric "normal" (whole part) and non-empty texts "label" and "net", in order; anything
// else is skipped, and a value that is not a list gives none.
QList<KvRankChoice> kvRankChoicesFrom(const Json& value);

}  // namespace declare_rank_323
