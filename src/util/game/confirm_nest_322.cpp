/*
 * Sorts an incoming no-result offer, testing the reasons to drop it before those to wait, so a
 * dead offer is never kept.
 */
#include "util/game/confirm_nest_322.h"

namespace confirm_nest_322 {

NoResultAsk322 noResultAskLater322(int ownColour, std::optional<int> offer, bool moveSent, const QString& status,
                                   bool nested)
{
    if (status == u"finished" || !offer || *offer == ownColour)
        return NoResultAsk322::drop;
    if (status != u"playing" || nested || moveSent)
        return NoResultAsk322::wait;
    return NoResultAsk322::now;
}

}  // namespace confirm_nest_322
