#pragma once

#include "util/json/json_fwd.h"
#include "util/store/game_env_settings.h"

#include <QString>

#include <optional>

// The one live GameEnvSettings of the program and its owner, the member bound at login.
// The instance is never replaced, so a reference taken earlier stays valid.

GameEnvSettings& gEnvSettings();

// Binds the settings to the trimmed member name: defaults first, then that member's
// stored values over them. A blank name leaves the defaults with no owner (tests start
// from there).
void bindEnvSettingsOwner(const QString& memberName);

// Stores gEnvSettings for the bound owner; nothing without one.
void saveEnvSettingsNow();

// The stored form: the fields of toJson followed by "ver" 299.
Json envSettingsToSave(const GameEnvSettings& settings);
