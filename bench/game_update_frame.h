#pragma once

// The "update" message that the game link's benchmarks replay: a 19-line game with its
// whole state (board, clocks, players, five observers) and 120 archived moves, as the
// game server sends it after each move.

#include "util/json/json.h"

#include <QString>

#include <string>

// The frame of move `n`; `withArchive` false leaves the archived moves out, to show
// what they cost.
inline QString benchUpdateFrame(int n, bool withArchive = true)
{
    static const auto rest = [](bool archived) {
        Json board = Json::array();
        for (int i = 0; i < 361; ++i)
            board.push_back((i * 7) % 3);
        Json archive = Json::array();
        for (int i = 0; i < 120; ++i)
            archive.push_back(Json::array({i % 2 == 0 ? "B" : "W", (i * 5) % 19, (i * 11) % 19}));
        Json observers = Json::array();
        for (int i = 0; i < 5; ++i)
            observers.push_back(Json{{"name", "観戦者" + std::to_string(i)}, {"rank", 25}, {"rank_label", "5級"}});
        Json state{{"board", board},
                   {"size", 19},
                   {"turn", 2},
                   {"status", "playing"},
                   {"cap_black", 3},
                   {"cap_white", 2},
                   {"clock", {{"black", {{"main", 540}, {"periods", 3}}},
                              {"white", {{"main", 512}, {"periods", 3}}},
                              {"period_sec", 30},
                              {"extra_sec", 0},
                              {"unlimited", {{"black", false}, {"white", false}}}}},
                   {"komi", 6.5},
                   {"handicap", 0},
                   {"time_method", "mochi"},
                   {"room", 1},
                   {"conds", {{"time_method", "mochi"}, {"review_stance", "normal"}}},
                   {"players", {{"black", {{"name", "黒石太郎"}, {"rank", 30}, {"rank_label", "初段"}}},
                                {"white", {{"name", "白石花子"}, {"rank", 31}, {"rank_label", "二段"}}}}},
                   {"presence", {{"black", {{"disconnected", false}, {"disc_remaining", 300}}},
                                 {"white", {{"disconnected", false}, {"disc_remaining", 300}}}}},
                   {"observers", observers},
                   {"start", {{"pressed", {1, 2}}, {"enabled", false}}},
                   {"repeat", {{"count", 1}}}};
        if (archived)
            state["archive_moves"] = archive;
        const std::string text = kvjson::dump(state);
        return kvjson::toQString(text.substr(1));  // without the opening brace
    };
    static const QString withMoves = rest(true);
    static const QString withoutMoves = rest(false);
    return QStringLiteral(R"({"type":"update","event":"move","by":1,"detail":{"x":3,"y":15},"state":{"move_no":%1,)")
               .arg(n)
        + (withArchive ? withMoves : withoutMoves) + u'}';
}
