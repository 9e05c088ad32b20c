/*
 * Puts the name, unchanged, into one of two leaving notices that differ in their honorific.
 */
#include "messages/chat_msg.h"

QString ChatMsg::peerLeftNotice(const QString& name)
{
    return name + QStringLiteral("さんが退室されました。");
}

QString ChatMsg::designatedLeft(const QString& name)
{
    return QStringLiteral("指定相手の") + name + QStringLiteral("様が退室されました。");
}
