/*
 * Copies the withdrawal state out of one message. Days that are missing stay empty, so a reader
 * must test each before using it.
 */
#include "net/lobby/kv_withdraw.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

KvWithdraw KvWithdraw::of(const Json& message)
{
    const LobbyFields f(message);
    KvWithdraw w;
    w.requested = f.flag("requested");
    w.applied = f.date("applied");
    w.planned = f.date("planned");
    w.withdrawn = f.flag("withdrawn");
    w.withdrawalDate = f.date("withdrawal_date");
    w.wouldPlan = f.date("would_plan");
    w.immediate = f.flag("immediate");
    return w;
}
