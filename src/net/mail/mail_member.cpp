#include "net/mail/mail_member.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

namespace {

std::optional<qint64> intOrNone(const Json& map, const char* key)
{
    const Json* v = kvjson::member(map, key);
    return v ? num_read::asIntOrNull(*v) : std::nullopt;
}

}  // namespace

std::optional<MailMember> MailMember::fromJson(const Json& map)
{
    // The member's id must come as a JSON number (its whole part), unlike the lenient
    // integers below: a text or a truth value is no id.
    const Json* id = kvjson::member(map, "userid");
    const std::optional<qint64> userid = id && id->is_number() ? num_read::asIntOrNull(*id) : std::nullopt;
    if (!userid)
        return std::nullopt;
    MailMember m;
    m.userid = *userid;
    m.loginId = kvjson::textOrNone(map, "login_id").value_or(QString());
    m.nickname = kvjson::textOrNone(map, "nickname").value_or(QString());
    m.rank = intOrNone(map, "rank").value_or(0);
    m.category = intOrNone(map, "category").value_or(0);
    m.rankLabel = kvjson::textOrNone(map, "rank_label").value_or(QString());
    m.feeDays = intOrNone(map, "fee_days");
    return m;
}
