/*
 * Reads the member's data and name slots for My Page. Scalars fall back to defaults or stay empty,
 * but the slot list is strict: one bad element refuses the whole answer, and the request that
 * asked for it then goes on waiting.
 */
#include "net/lobby/kv_member_info.h"

#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"
#include "util/text/pro_class_329.h"

KvNameSlot KvNameSlot::fromJson(const Json& element)
{
    const LobbyFields f(element);
    KvNameSlot s;
    // A slot without a number counts as the first.
    s.slot = f.integerOr("slot", 1);
    s.id = f.optionalText("id");
    s.nickname = f.optionalText("nickname");
    return s;
}

std::optional<KvMemberInfo> KvMemberInfo::fromJson(const Json& message)
{
    LobbyFields f(message);
    KvMemberInfo m;
    m.userid = f.integerOr("userid", 0);
    m.loginId = f.textOr("login_id", {});
    m.slot = f.integerOr("slot", 1);
    m.nickname = f.textOr("nickname", {});
    m.category = f.optionalInteger("category");
    m.memberType = f.optionalText("member_type");
    m.rank = f.integerOr("rank", 0);
    m.rankLabel = f.textOr("rank_label", {});
    m.feeExpired = f.optionalInteger("fee_expired");
    m.feeDays = f.optionalInteger("fee_days");
    m.region = f.textOr("region", {});
    if (const Json* list = f.list("slots", lobby_bounds::kNameSlots)) {
        for (const Json& element : *list) {
            // Unlike the rows of a record search, an element that is not an object is not skipped
            // here.
            if (!element.is_object())
                return std::nullopt;
            m.nameSlots.append(KvNameSlot::fromJson(element));
        }
    }
    m.freeTreated = f.flag("free_treated");
    m.feeLapsed = f.flag("fee_lapsed");
    m.kaikyuP = f.flag("kaikyu_p");
    // Catches a "slots" value that could not be taken as a list, for which the loop above simply
    // did not run.
    if (f.broken())
        return std::nullopt;
    return m;
}

QString KvMemberInfo::rankText() const
{
    return pro_class_329::kaikyuWithP(QString::number(rank), kaikyuP);
}
