/*
 * Builds a MailMember from a JSON map. The user id alone decides whether there is a member; the
 * other fields fall back to empty text, 0 or none.
 */
#include "net/mail_member.h"

#include "util/num_read.h"

namespace {

QString textOrEmpty(const Json& map, const char* key)
{
    const Json* v = kvjson::member(map, key);
    return v && !v->is_null() ? kvjson::textForm(*v) : QString();
}

std::optional<qint64> intOrNone(const Json& map, const char* key)
{
    const Json* v = kvjson::member(map, key);
    return v ? num_read::asIntOrNull(*v) : std::nullopt;
}

}  // namespace

std::optional<MailMember> MailMember::fromJson(const Json& map)
{
    const std::optional<qint64> userid = intOrNone(map, "userid");
    if (!userid)
        return std::nullopt;
    MailMember m;
    m.userid = *userid;
    m.loginId = textOrEmpty(map, "login_id");
    m.nickname = textOrEmpty(map, "nickname");
    m.rank = intOrNone(map, "rank").value_or(0);
    m.category = intOrNone(map, "category").value_or(0);
    m.rankLabel = textOrEmpty(map, "rank_label");
    // Stays optional, unlike rank and category, so that a missing number of days is not taken for
    // 0.
    m.feeDays = intOrNone(map, "fee_days");
    return m;
}
