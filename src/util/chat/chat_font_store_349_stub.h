#pragma once

#include <QString>

#include <optional>

// Where the chats' type size is remembered: its name under "kv_chat_font" in the local
// store, one value for every member of this computer.
namespace chat_font_store_349_stub {

// The stored name; none when the key is missing or holds an empty text.
std::optional<QString> loadChatFont349();
// Stores a non-empty name in one locked change; an empty name is not stored.
void saveChatFont349(const QString& name);

}  // namespace chat_font_store_349_stub
