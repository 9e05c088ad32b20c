/*
 * Finds a kind of store change by comparing the name with each entry of a fixed table, first match
 * first.
 */
#include "util/store/store_change_kinds.h"

#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/kifu_saved_store_stub.h"
#include "util/store/mail_unanswered_store.h"

#include <array>

namespace store_change_kinds {

const desktop_store_3093::StoreChangeKind* find(std::string_view name)
{
    // A new kind needs an entry here and a larger array size; without the entry, its name gives
    // nullptr.
    static const std::array<const desktop_store_3093::StoreChangeKind*, 5> kinds{
        &DesktopLocalStorage::putKind(), &kifu_saved_store_stub::addKind(), &mail_unanswered_store::rememberKind(),
        &mail_unanswered_store::forgetKind(), &mail_unanswered_store::changeKind()};
    for (const desktop_store_3093::StoreChangeKind* kind : kinds)
        if (name == kind->name)
            return kind;
    return nullptr;
}

}  // namespace store_change_kinds
