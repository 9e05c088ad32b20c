/*
 * Picks an owner name: id 7 gives "u7", while 0 or below gives the member name unchanged.
 */
#include "util/store/mail_conds_owner.h"

namespace mail_room_screen {

QString mailCondsOwner(qint64 userId, const QString& memberName)
{
    return userId >= 1 ? u'u' + QString::number(userId) : memberName;
}

}  // namespace mail_room_screen
