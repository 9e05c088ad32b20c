#pragma once

#include <QString>

#include <optional>

// The room each member entered last, by display name (for example "交遊メール対局"),
// under "kv_last_room:" followed by the trimmed member name.
namespace room_store_stub {

// None for a blank name and for a missing or empty value.
std::optional<QString> loadLastRoom(const QString& name);
// Nothing for a blank name or an empty room.
void saveLastRoom(const QString& name, const QString& room);

}  // namespace room_store_stub
