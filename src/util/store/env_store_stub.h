#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// Each member's environment settings in the local store, as JSON object text under
// "kv_env_settings:" followed by the trimmed member name.
namespace env_store_stub {

// The stored object, or nullopt for a blank name, a missing or empty value, or a value
// that is not a JSON object.
std::optional<Json> loadEnvSettings(const QString& memberName);

// Stores `map` in one locked change; nothing for a blank name.
void saveEnvSettings(const QString& memberName, const Json& map);

}  // namespace env_store_stub
