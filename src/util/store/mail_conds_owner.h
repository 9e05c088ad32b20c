#pragma once

#include <QString>

namespace mail_room_screen {

// The owner of the member's saved correspondence conditions: "u" + the member's id when
// it is 1 or more, else the member name.
QString mailCondsOwner(qint64 userId, const QString& memberName);

}  // namespace mail_room_screen
