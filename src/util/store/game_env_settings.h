#pragma once

#include "util/json/json_fwd.h"

#include <optional>

// The member's game environment: board look, the press-and-hold time of the move-input
// guard, replay speed, the study span and the study texts' defaults. The JSON key of
// each field is its name; the defaults are those of a new instance.
class GameEnvSettings {
public:
    // Study tab (検討).
    double replaySpeed = 1.0;
    int kentouUpper = 18;  // held within 0 to 18
    double moveInvalidSec = 0.3;
    bool guideDisabled = false;
    int guideAutoEndSec = 3;
    bool guideAutoEndDeny = true;
    int stance = 1;  // 0 明言, 1 見解, 2 質問
    bool stancePlain = false;
    int mode = 0;  // 0 自動投稿, 1 文章確認, 2 主語自動, 3 手動作成
    // Board tab (盤石).
    int boardStone = 0;  // 0 normal board that scales, 1 the photographic board
    int boardSize = 1;   // 0 to 4: 558*586 … 895*940
    int boardColor = 1;  // 0 to 3

    // The twelve fields under their names, in the order above.
    Json toJson() const;
    // Takes over the usable members of `map` one by one; the others keep their value. The
    // fields without a range (replaySpeed, moveInvalidSec, guideAutoEndSec) read a number
    // that is not finite or lies beyond ±1,000,000 as their default.
    void applyJson(const Json& map);
    GameEnvSettings clone() const;
    // All twelve fields of `other`, with kentouUpper held within 0 to 18.
    void copyFrom(const GameEnvSettings& other);
    void resetKentouTab();
    void resetBanTab();
};

// The version of the stored form, written as its "ver".
inline constexpr int kEnvSettingsVersion = 299;

// Stance 2 (質問) came with "ver" 299; an older object's 2 meant something else and
// reads as 1. Any other stance, and none, passes unchanged. `ver` is null when missing.
std::optional<int> envStanceOf(std::optional<int> stance, const Json& ver);
