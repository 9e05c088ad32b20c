#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

namespace desktop_store_3093 {
struct StoreChangeKind;
}

// The key-value view of the local store that every other module uses. Each call reads
// or changes the store file itself (no cache), so two copies of the program see each
// other's changes; a change that waits for another copy's lock is read as made at once.
// An unreadable store reads as empty. A change that the store refuses (the file exists
// and cannot be read, or there is no store) is told to the caller, who goes on knowing
// that the store holds what it held.
class DesktopLocalStorage {
public:
    // The text stored under `key`, or nullopt when it is missing or there is no store.
    static std::optional<QString> value(const QString& key);
    // The JSON object whose text is stored under `key`; nullopt when the text is missing,
    // empty or not an object.
    static std::optional<Json> object(const QString& key);
    // Sets `key` to `text` in one change of the store; false when the store refused it.
    static bool setValue(const QString& key, const QString& text);
    // Removes `key` in one change and answers the text it held; nullopt when there was
    // none or the store could not be changed. `*made`, when given, is false when the store
    // refused the change.
    static std::optional<QString> remove(const QString& key, bool* made = nullptr);

    // The kind of both changes: {"key": key, "value": text}, without "value" for a removal.
    // It decides the key's value, whatever the key held before.
    static const desktop_store_3093::StoreChangeKind& putKind();
};
