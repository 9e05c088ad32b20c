#pragma once

#include <QStringList>

#include <optional>

// The keys of the saved game records in the local store: a JSON list text under
// "kv_kifu_saved", oldest first.
namespace kifu_saved_store_stub {

// The stored keys in stored order; elements that are not texts in their text form,
// empty ones dropped. Empty when nothing usable is stored.
QStringList loadSavedKifuKeys();

// What the stored list holds after `addSavedKifuKey`.
struct SavedKifuKeys {
    QStringList keys;  // oldest first
    bool known = false;  // the key was stored already, by this copy or another
};

// Adds `key` to the stored list in one locked change, on what the store holds at that
// moment: another running copy of the program may have stored keys of its own since this
// one loaded, and they stay. The newest `kept` keys are kept. Nothing when the store could
// not be changed.
std::optional<SavedKifuKeys> addSavedKifuKey(const QString& key, qsizetype kept);

}  // namespace kifu_saved_store_stub
