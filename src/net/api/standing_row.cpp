/*
 * Builds a standings row from JSON by looking up four keys one by one, so a bad value costs only
 * its own field.
 */
#include "net/api/standing_row.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

namespace {

qint64 countOf(const Json& item, const char* key)
{
    const Json* v = kvjson::member(item, key);
    return v ? num_read::asIntOr(*v, 0) : 0;
}

}  // namespace

StandingRow StandingRow::fromJson(const Json& item)
{
    // The values are given by position, so their order must match the field order of StandingRow.
    return {countOf(item, "user_id"), countOf(item, "wins"), countOf(item, "losses"), countOf(item, "draws")};
}
