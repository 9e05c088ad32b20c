/*
 * Converts the settings to and from JSON and resets them by group. The readers return nullopt for
 * a member they cannot use, and take then leaves the field as it was, so one bad member does not
 * spoil the rest. Numbers are treated in three ways: clamped, replaced by the default, or dropped
 * when outside their range.
 */
#include "util/store/game_env_settings.h"

#include "util/json/json.h"

#include <QtGlobal>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int kKentouUpperMax = 18;

std::optional<double> realOf(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

// The nearest integer, halves away from zero; numbers beyond int saturate.
std::optional<int> roundedOf(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    // Tested first because is_number_integer is also true for unsigned values: read as qint64,
    // 2^63 would turn negative and saturate at the wrong end.
    if (value->is_number_unsigned())
        return int(qMin(value->get<quint64>(), quint64(std::numeric_limits<int>::max())));
    if (value->is_number_integer())
        return int(qBound(qint64(std::numeric_limits<int>::min()), value->get<qint64>(),
                          qint64(std::numeric_limits<int>::max())));
    // Bounded while still a double, since casting one outside int's range is undefined. 2.5 gives
    // 3, -2.5 gives -3 and 1e12 gives 2147483647.
    const double rounded = std::round(value->get<double>());
    return int(qBound(double(std::numeric_limits<int>::min()), rounded, double(std::numeric_limits<int>::max())));
}

// The fields without a range of their own take no number that no one would set: a value
// that is not finite or lies beyond a million either way reads as the field's default.
constexpr double kUnrangedLimit = 1'000'000;

bool beyondAnyUse(const Json* value)
{
    // A missing or non-numeric member passes on to the reader, which yields nullopt, so the field
    // keeps its value instead of taking the default.
    if (!value || !value->is_number())
        return false;
    const double d = value->get<double>();
    return !std::isfinite(d) || std::abs(d) > kUnrangedLimit;
}

std::optional<double> unrangedRealOf(const Json* value, double fallback)
{
    // The fallback is a real value, so take writes it: a stored 5000000 sets replaySpeed to 1.0
    // even if it held 2.0.
    return beyondAnyUse(value) ? fallback : realOf(value);
}

std::optional<int> unrangedRoundedOf(const Json* value, int fallback)
{
    return beyondAnyUse(value) ? fallback : roundedOf(value);
}

std::optional<int> roundedWithin(const Json* value, int low, int high)
{
    // The range is checked after rounding: for 0 to 2, 2.4 reads as 2, while 2.5 becomes 3 and is
    // dropped.
    const std::optional<int> n = roundedOf(value);
    if (n && (*n < low || *n > high))
        return std::nullopt;
    return n;
}

std::optional<bool> truthOf(const Json* value)
{
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

template <class T>
void take(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

}  // namespace

Json GameEnvSettings::toJson() const
{
    Json map = Json::object();
    map["replaySpeed"] = replaySpeed;
    map["kentouUpper"] = kentouUpper;
    map["moveInvalidSec"] = moveInvalidSec;
    map["guideDisabled"] = guideDisabled;
    map["guideAutoEndSec"] = guideAutoEndSec;
    map["guideAutoEndDeny"] = guideAutoEndDeny;
    map["stance"] = stance;
    map["stancePlain"] = stancePlain;
    map["mode"] = mode;
    map["boardStone"] = boardStone;
    map["boardSize"] = boardSize;
    map["boardColor"] = boardColor;
    return map;
}

void GameEnvSettings::applyJson(const Json& map)
{
    const auto at = [&map](const char* key) { return kvjson::member(map, key); };
    const GameEnvSettings defaults;
    take(replaySpeed, unrangedRealOf(at("replaySpeed"), defaults.replaySpeed));
    take(kentouUpper, roundedOf(at("kentouUpper")));
    // Clamped rather than dropped, unlike the choices below: a stored 25 becomes 18 and -4 becomes
    // 0.
    kentouUpper = qBound(0, kentouUpper, kKentouUpperMax);
    take(moveInvalidSec, unrangedRealOf(at("moveInvalidSec"), defaults.moveInvalidSec));
    take(guideDisabled, truthOf(at("guideDisabled")));
    take(guideAutoEndSec, unrangedRoundedOf(at("guideAutoEndSec"), defaults.guideAutoEndSec));
    take(guideAutoEndDeny, truthOf(at("guideAutoEndDeny")));
    const Json* ver = at("ver");
    take(stance, envStanceOf(roundedWithin(at("stance"), 0, 2), ver ? *ver : Json()));
    take(stancePlain, truthOf(at("stancePlain")));
    take(mode, roundedWithin(at("mode"), 0, 3));
    take(boardStone, roundedWithin(at("boardStone"), 0, 1));
    take(boardSize, roundedWithin(at("boardSize"), 0, 4));
    take(boardColor, roundedWithin(at("boardColor"), 0, 3));
}

GameEnvSettings GameEnvSettings::clone() const
{
    return *this;
}

void GameEnvSettings::copyFrom(const GameEnvSettings& other)
{
    *this = other;
    // The fields are public, so `other` may hold a value that never went through applyJson's
    // bound.
    kentouUpper = qBound(0, kentouUpper, kKentouUpperMax);
}

void GameEnvSettings::resetKentouTab()
{
    // A fresh instance supplies the defaults, so changing one in the class needs no change here.
    // The board fields stay as they are.
    const GameEnvSettings defaults;
    replaySpeed = defaults.replaySpeed;
    kentouUpper = defaults.kentouUpper;
    moveInvalidSec = defaults.moveInvalidSec;
    guideDisabled = defaults.guideDisabled;
    guideAutoEndSec = defaults.guideAutoEndSec;
    guideAutoEndDeny = defaults.guideAutoEndDeny;
    stance = defaults.stance;
    stancePlain = defaults.stancePlain;
    mode = defaults.mode;
}

void GameEnvSettings::resetBanTab()
{
    const GameEnvSettings defaults;
    boardStone = defaults.boardStone;
    boardSize = defaults.boardSize;
    boardColor = defaults.boardColor;
}

std::optional<int> envStanceOf(std::optional<int> stance, const Json& ver)
{
    // An empty stance also differs from 2 and returns here, so take leaves the field unchanged.
    if (stance != 2)
        return stance;
    // A null or text "ver" counts as old, as does 298, and turns 2 into 1; 299 and above keep it.
    const bool current = ver.is_number() && ver.get<double>() >= kEnvSettingsVersion;
    return current ? 2 : 1;
}
