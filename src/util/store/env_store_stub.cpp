/*
 * Turns a member name into a store key and carries the settings between JSON and the text kept
 * under that key.
 */
#include "util/store/env_store_stub.h"

#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"

namespace env_store_stub {
namespace {

QString keyOf(const QString& trimmedName)
{
    return QStringLiteral("kv_env_settings:") + trimmedName;
}

}  // namespace

std::optional<Json> loadEnvSettings(const QString& memberName)
{
    // Trimmed before the blank test and the key, so "A" and " A " share one entry.
    const QString name = memberName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return DesktopLocalStorage::object(keyOf(name));
}

void saveEnvSettings(const QString& memberName, const Json& map)
{
    const QString name = memberName.trimmed();
    if (!name.isEmpty())
        DesktopLocalStorage::setValue(keyOf(name), kvjson::toQString(kvjson::dump(map)));
}

}  // namespace env_store_stub
