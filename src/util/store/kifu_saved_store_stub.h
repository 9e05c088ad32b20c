#pragma once

#include <QStringList>

// The keys of the saved game records in the local store: a JSON list text under
// "kv_kifu_saved", oldest first.
namespace kifu_saved_store_stub {

// The stored keys in stored order; elements that are not texts in their text form,
// empty ones dropped. Empty when nothing usable is stored.
QStringList loadSavedKifuKeys();

// Stores `keys` as a JSON list of texts in one locked change.
void saveSavedKifuKeys(const QStringList& keys);

}  // namespace kifu_saved_store_stub
