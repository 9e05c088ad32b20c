#include "engine/review_275.h"

#include "util/json/json.h"

namespace review_275 {

QList<KtMember> ktParseMembers(const Json& value)
{
    QList<KtMember> members;
    if (!value.is_array())
        return members;
    for (const Json& entry : value)
        if (entry.is_object())
            members.append({kvjson::textOrNone(entry, "name").value_or(QString()),
                            kvjson::stringOr(entry, "role") == u"watch"});
    return members;
}

QList<int> ktSpanChoices()
{
    constexpr int widest = 18;
    QList<int> spans;
    spans.reserve(widest + 1);
    for (int span = 0; span <= widest; ++span)
        spans.append(span);
    return spans;
}

bool ktShowInvite(const QString& inviter, bool guideDisabled, bool isObserver, const QString& me)
{
    if (!me.isEmpty() && me == inviter)
        return false;
    return !(isObserver && guideDisabled);
}

QString ktInviteLaunchKey(bool isObserver, const QString& phase)
{
    if (phase == u"live")
        return QStringLiteral("observe");
    return isObserver ? QStringLiteral("postgameObserve") : QStringLiteral("postgameOpp");
}

}  // namespace review_275
