#pragma once

#include <string_view>

namespace desktop_store_3093 {
struct StoreChangeKind;
}

// Every kind of change of the local store that the program makes, so that a change kept
// beside the store when a copy left is found by its name at a later start.
namespace store_change_kinds {

// The kind of that name; nullptr for a name no kind has.
const desktop_store_3093::StoreChangeKind* find(std::string_view name);

}  // namespace store_change_kinds
