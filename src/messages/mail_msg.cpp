#include "messages/mail_msg.h"

QString MailMsg::loginPickRoomNote(const QString& room)
{
    return QStringLiteral("「") + room + QStringLiteral("」へは、この画面で対局室を選んで入室してください");
}

QString MailMsg::condsPanel(const QString& name)
{
    return QStringLiteral("【") + name + QStringLiteral("】");
}
