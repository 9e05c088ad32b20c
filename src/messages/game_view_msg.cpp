/*
 * Joins the names in their given order behind a fixed label, which stands alone for an empty list.
 */
#include "messages/game_view_msg.h"

QString GameViewMsg::designated(const QStringList& names)
{
    return QStringLiteral("指定チャット：") + names.join(u'、');
}
