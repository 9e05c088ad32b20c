/*
 * Passes the size name to and from the local store as plain text; whether it names a known size is
 * left to the table lookup in chat_font_349.
 */
#include "util/chat/chat_font_store_349_stub.h"

#include "util/store/desktop_local_storage.h"

namespace chat_font_store_349_stub {
namespace {

const QString kChatFontKey = QStringLiteral("kv_chat_font");

}  // namespace

std::optional<QString> loadChatFont349()
{
    const std::optional<QString> name = DesktopLocalStorage::value(kChatFontKey);
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

void saveChatFont349(const QString& name)
{
    if (!name.isEmpty())
        DesktopLocalStorage::setValue(kChatFontKey, name);
}

}  // namespace chat_font_store_349_stub
