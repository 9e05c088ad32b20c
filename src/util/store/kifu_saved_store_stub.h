#pragma once

#include <QStringList>

#include <optional>

namespace desktop_store_3093 {
struct StoreChangeKind;
}

// The keys of the saved game records in the local store: a JSON list text under
// "kv_kifu_saved", oldest first.
namespace kifu_saved_store_stub {

// The stored keys in stored order; elements that are not texts in their text form,
// empty ones dropped. Empty when nothing usable is stored.
QStringList loadSavedKifuKeys();

// What the stored list holds after `addSavedKifuKey`, as far as the store could be read.
struct SavedKifuKeys {
    QStringList keys;  // oldest first; none when the change waits on a file that did not read
    bool known = false;  // the key was stored already, by this copy or another
};

// Adds `key` to the stored list in one locked change, on what the store holds at that
// moment: another running copy of the program may have stored keys of its own since this
// one loaded, and they stay. The newest `kept` keys are kept. A change that the store
// cannot take at once waits, read as made, and is kept through leaving. Nothing only
// without a store.
std::optional<SavedKifuKeys> addSavedKifuKey(const QString& key, qsizetype kept);

// The kind of that change: {"key": saved key, "kept": count}; it adds to the list.
const desktop_store_3093::StoreChangeKind& addKind();

}  // namespace kifu_saved_store_stub
