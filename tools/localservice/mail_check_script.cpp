/*
 * Queues scripted refusals as separate entries, so take() spends one per call, oldest first, until
 * none remain.
 */
#include "localservice/mail_check_script.h"

void MailCheckScript::refuse(int status, const QString& reason, int times)
{
    for (int i = 0; i < times; ++i)
        _refusals.append({status, reason});
}

std::optional<MailCheckScript::Refusal> MailCheckScript::take()
{
    if (_refusals.isEmpty())
        return std::nullopt;
    return _refusals.takeFirst();
}
