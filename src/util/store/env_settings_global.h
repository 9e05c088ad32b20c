#pragma once

#include "util/store/game_env_settings.h"
#include "util/json/json.h"

#include <QString>

#include <optional>

// The one live GameEnvSettings of the program and its owner, the member bound at login.
// The instance is never replaced, so a reference taken earlier stays valid.

GameEnvSettings& gEnvSettings();

// Binds the settings to the trimmed member name: defaults first, then that member's
// stored values over them.
void bindEnvSettingsOwner(const QString& memberName);

// Stores gEnvSettings for the bound owner; nothing without one.
void saveEnvSettingsNow();

// The stored form: the fields of toJson followed by "ver" 299.
Json envSettingsToSave(const GameEnvSettings& settings);

// Stance 2 (質問) came with "ver" 299; an older object's 2 meant something else and
// reads as 1. Any other stance, and none, passes unchanged. `ver` is null when missing.
std::optional<int> envStanceOf(std::optional<int> stance, const Json& ver);
