/*
 * Reads the card payment state in one pass; missing flags and texts take defaults, so a result
 * always comes back.
 */
#include "net/lobby/kv_fee_credit.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

KvFeeCredit KvFeeCredit::of(const Json& message)
{
    const LobbyFields f(message);
    KvFeeCredit c;
    c.registered = f.flag("registered");
    c.label = f.textOr("label", {});
    c.ready = f.flag("ready");
    c.note = f.textOr("note", {});
    return c;
}
