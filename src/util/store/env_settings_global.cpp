/*
 * Keeps one settings object and one owner name for the whole program: binding resets the object
 * and fills it from the store, and saving writes it back under the name bound last.
 */
#include "util/store/env_settings_global.h"

#include "util/json/json.h"
#include "util/store/env_store_stub.h"

namespace {

QString& ownerName()
{
    static QString owner;
    return owner;
}

}  // namespace

GameEnvSettings& gEnvSettings()
{
    static GameEnvSettings settings;
    return settings;
}

void bindEnvSettingsOwner(const QString& memberName)
{
    ownerName() = memberName.trimmed();
    // Without this reset, members missing from the new owner's stored object would keep the
    // previous owner's values, because applyJson leaves such fields alone.
    gEnvSettings().copyFrom(GameEnvSettings());
    if (ownerName().isEmpty())
        return;
    if (const std::optional<Json> stored = env_store_stub::loadEnvSettings(ownerName()))
        gEnvSettings().applyJson(*stored);
}

void saveEnvSettingsNow()
{
    if (!ownerName().isEmpty())
        env_store_stub::saveEnvSettings(ownerName(), envSettingsToSave(gEnvSettings()));
}

Json envSettingsToSave(const GameEnvSettings& settings)
{
    Json map = settings.toJson();
    map["ver"] = kEnvSettingsVersion;
    return map;
}
