#include "net/api/declare_rank_323.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

namespace declare_rank_323 {

QList<KvRankChoice> kvRankChoicesFrom(const Json& value)
{
    QList<KvRankChoice> choices;
    if (!value.is_array())
        return choices;
    for (const Json& item : value) {
        const Json* normal = kvjson::member(item, "normal");
        if (!normal || !normal->is_number())
            continue;
        const std::optional<qint64> whole = num_read::asIntOrNull(*normal);
        const QString label = kvjson::stringOr(item, "label");
        const QString net = kvjson::stringOr(item, "net");
        if (!whole || label.isEmpty() || net.isEmpty())
            continue;
        choices.append(KvRankChoice{*whole, label, net});
    }
    return choices;
}

}  // namespace declare_rank_323
