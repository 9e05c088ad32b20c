#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

namespace desktop_store_3093 {
struct StoreChangeKind;
}

// The key-value view of the local store that every other module uses. Each call reads
// or changes the store file itself (no cache), so two copies of the program see each
// other's changes. A change is never refused: one that cannot be written at once waits,
// read as made, and is written or kept through leaving (desktop_store_3093); without a
// store folder nothing is stored. An unreadable store reads as empty.
class DesktopLocalStorage {
public:
    // The text stored under `key`, or nullopt when it is missing or there is no store.
    static std::optional<QString> value(const QString& key);
    // The JSON object whose text is stored under `key`; nullopt when the text is missing,
    // empty or not an object.
    static std::optional<Json> object(const QString& key);
    // Sets `key` to `text` in one change of the store.
    static void setValue(const QString& key, const QString& text);
    // Removes `key` in one change and answers the text it held; nullopt when there was
    // none, or the file could not be read to tell, or there is no store.
    static std::optional<QString> remove(const QString& key);

    // The kind of both changes: {"key": key, "value": text}, without "value" for a removal.
    // It decides the key's value, whatever the key held before; the key is its place.
    static const desktop_store_3093::StoreChangeKind& putKind();
};
