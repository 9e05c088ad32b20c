/*
 * Looks up and stores one room text under a key built from the trimmed name, so " kim " and "kim"
 * share an entry.
 */
#include "util/store/room_store_stub.h"

#include "util/store/desktop_local_storage.h"

namespace room_store_stub {

std::optional<QString> loadLastRoom(const QString& name)
{
    const QString member = name.trimmed();
    if (member.isEmpty())
        return std::nullopt;
    std::optional<QString> room = DesktopLocalStorage::value(QStringLiteral("kv_last_room:") + member);
    if (!room || room->isEmpty())
        return std::nullopt;
    return room;
}

void saveLastRoom(const QString& name, const QString& room)
{
    const QString member = name.trimmed();
    // An empty room leaves the earlier one stored instead of clearing it.
    if (!member.isEmpty() && !room.isEmpty())
        DesktopLocalStorage::setValue(QStringLiteral("kv_last_room:") + member, room);
}

}  // namespace room_store_stub
