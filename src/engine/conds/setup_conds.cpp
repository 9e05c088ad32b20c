/*
 * Composes a full conditions map from separate choices and three board records. The first-priority
 * size decides which record is also written flat at the top, beside the three board objects.
 * defaultSetupConds feeds the same builder with default records, so default and edited maps share
 * their keys and order.
 */
#include "engine/conds/setup_conds.h"

#include "util/json/json.h"

namespace setup_screen {

std::array<int, 3> sizeOrderFor(std::optional<int> rank)
{
    if (rank && *rank >= 1 && *rank <= 72)
        return {19, 19, 19};
    if (rank && *rank >= 73 && *rank <= 108)
        return {13, 19, 9};
    if (rank && *rank >= 109 && *rank <= 144)
        return {9, 13, 19};
    return {19, 13, 9};
}

BoardCondsCfg mailBoardDefault(int size, bool mail)
{
    BoardCondsCfg cfg = size == 9 ? BoardCondsCfg::def9() : BoardCondsCfg::def19();
    if (mail)
        cfg.withMailByoyomi();
    return cfg.fitStones(size);
}

Json buildSetupConds(const SetupCondsInput& in)
{
    // allEven counts only alongside free handicap: with choice 1 it gives "all_even", with choice
    // 0 it is dropped and the mode is "regular".
    const bool freeHandicap = in.handiChoice == 1 || in.handiChoice == 3;
    const char* handicapMode = in.allEven && freeHandicap ? "all_even" : freeHandicap ? "free" : "regular";
    const char* stoneMode = in.stoneFixed ? "fixed" : in.stoneFree ? "free" : "any";
    // Three equal sizes, as ranks 1 to 72 get, leave no alternative, so the size is designated;
    // 19, 13, 9 is a preference.
    const bool sameSizes = in.first == in.second && in.second == in.third;

    Json map = Json::object();
    map["size"] = in.first;
    map["size_mode"] = sameSizes ? "designate" : "prefer";
    map["size_priority"] = Json::array({in.first, in.second, in.third});
    map["time_method"] = kvjson::fromQString(in.timeMethod);
    map["time_mode"] = kvjson::fromQString(in.timeMode);
    map["handicap_mode"] = handicapMode;
    map["handicap_pref"] = in.handiChoice > 1 ? "prefer" : "designate";
    map["all_even_komi"] = double(in.allEvenKomi);
    map["stone_mode"] = stoneMode;
    map["interval"] = in.interval;

    const BoardCondsCfg& firstBoard = in.first == 9 ? in.cfg9 : in.first == 13 ? in.cfg13 : in.cfg19;
    // These 23 flat keys follow the 10 general ones; "max_handicap" and the three board objects
    // bring the map to 37.
    const Json flat = firstBoard.toBoardConds();
    for (auto it = flat.begin(); it != flat.end(); ++it)
        map[it.key()] = *it;
    map["max_handicap"] = firstBoard.handiMax;

    map["b19"] = in.cfg19.toBoardConds();
    map["b13"] = in.cfg13.toBoardConds();
    map["b9"] = in.cfg9.toBoardConds();
    return map;
}

Json defaultSetupConds(const DefaultCondsArgs& args)
{
    const std::array<int, 3> sizes = sizeOrderFor(args.rank);
    // SetupCondsInput refers to the records instead of copying them, so they stay in named locals
    // until the map is built.
    const BoardCondsCfg cfg19 = mailBoardDefault(19, args.mail);
    const BoardCondsCfg cfg13 = mailBoardDefault(13, args.mail);
    const BoardCondsCfg cfg9 = mailBoardDefault(9, args.mail);
    return buildSetupConds({.allEven = false,
                            .cfg13 = cfg13,
                            .cfg19 = cfg19,
                            .cfg9 = cfg9,
                            .handiChoice = 0,
                            .interval = 0,
                            .allEvenKomi = 6.0,
                            .first = sizes[0],
                            .second = sizes[1],
                            .third = sizes[2],
                            .stoneFixed = false,
                            .stoneFree = false,
                            .timeMethod = QStringLiteral("mochi"),
                            .timeMode = QStringLiteral("designate")});
}

}  // namespace setup_screen
