#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The key-value view of the local store that every other module uses. Each call reads
// or changes the store file itself (no cache), so two copies of the program see each
// other's changes; a change that waits for another copy's lock is read as made at once.
// Failures are swallowed: an unreadable store reads as empty and a failed write leaves
// the former file.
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
    // none or the store could not be changed.
    static std::optional<QString> remove(const QString& key);
};
