#pragma once

#include "engine/conds/board_conds_cfg.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <array>
#include <optional>

// Composing a match-conditions map: the one JSON object that the lobby and the mail room
// send with their seeks, and that the setup screen edits. Its keys and their order are
// fixed; integers and reals stay apart ("all_even_komi" is always a real).
namespace setup_screen {

// The board sizes of the first, second and third priority for a rank number: none, or a
// rank outside 1 to 144, gives 19, 13, 9; 1 to 72 19, 19, 19; 73 to 108 13, 19, 9; 109 to
// 144 9, 13, 19.
std::array<int, 3> sizeOrderFor(std::optional<int> rank);

// The default record of a board size (the 9-line one for 9, the 19-line one for every
// other size), with the correspondence byo-yomi when `mail` holds, fitted to the stones
// of its range.
BoardCondsCfg mailBoardDefault(int size, bool mail);

// What a conditions map is built from.
struct SetupCondsInput {
    bool allEven;
    const BoardCondsCfg& cfg13;
    const BoardCondsCfg& cfg19;
    const BoardCondsCfg& cfg9;
    int handiChoice;  // 0 regular designated, 1 free designated, 2 regular preferred, 3 free preferred
    qint64 interval;
    double allEvenKomi;
    int first;
    int second;
    int third;
    bool stoneFixed;
    bool stoneFree;
    QString timeMethod;  // "mochi", "nhk" or "unlimited"
    QString timeMode;    // "designate" or "prefer"
};

// The map's 37 keys in their order: the general keys, the first-priority board's keys
// flat, "max_handicap", then "b19", "b13" and "b9". Ranges are not repaired here.
Json buildSetupConds(const SetupCondsInput& input);

struct DefaultCondsArgs {
    std::optional<int> rank;
    bool mail = false;
};

// The default conditions for a rank (sizes by its order), regular handicap, komi 6.0,
// main time designated; with `mail`, 60 seconds of byo-yomi on every board. The lobby
// starts from defaultSetupConds(); the mail room from defaultSetupConds({.rank = r,
// .mail = true}).
Json defaultSetupConds(const DefaultCondsArgs& args = {});

}  // namespace setup_screen
