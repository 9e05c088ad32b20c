#pragma once

// The "update" messages that the game link's benchmarks replay: those of a 19-line game in
// progress, each with the whole state (board, clocks, players, five observers) and the
// archived moves so far, as the game server sends one after each move.

#include "util/json/json.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

// The updates of a game in the middle of its play, around move `moves`: update n (from 1)
// archives moves − span / 2 + (n − 1) % span moves, so a run goes `span` moves on and
// then back, as after a takeback. Each names move n in "move_no", so a listener knows
// which it got. `withArchive` false leaves the archived moves out, to show what they cost.
class BenchGameUpdates {
public:
    explicit BenchGameUpdates(int moves, int span = 100, bool withArchive = true)
    {
        const int from = std::max(0, moves - span / 2);
        Json board = Json::array();
        for (int i = 0; i < 361; ++i)
            board.push_back((i * 7) % 3);
        Json observers = Json::array();
        for (int i = 0; i < 5; ++i)
            observers.push_back(Json{{"name", "観戦者" + std::to_string(i)}, {"rank", 25}, {"rank_label", "5級"}});
        const Json state{{"board", board},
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
        std::string rest = kvjson::dump(state);
        rest = rest.substr(1, rest.size() - 2);  // the members, without the braces
        // The entries of every move the run reaches, and where each ends.
        std::string entries;
        std::vector<std::size_t> ends;
        for (int i = 0; i < from + span; ++i) {
            if (i > 0)
                entries += ',';
            entries += kvjson::dump(Json::array({i % 2 == 0 ? "B" : "W", (i * 5) % 19, (i * 11) % 19}));
            ends.push_back(entries.size());
        }
        for (int k = 0; k < span; ++k) {
            const int archived = from + k;
            std::string tail = rest;
            if (withArchive)
                tail += ",\"archive_moves\":[" + entries.substr(0, archived > 0 ? ends[std::size_t(archived - 1)] : 0)
                    + ']';
            _rests.push_back(kvjson::toQString(tail + "}}"));
        }
    }

    QString frame(int n) const
    {
        return QStringLiteral(R"({"type":"update","event":"move","by":1,"detail":{"x":3,"y":15},"state":{"move_no":%1,)")
                   .arg(n)
            + _rests[std::size_t(n - 1) % _rests.size()];
    }

private:
    std::vector<QString> _rests;  // each archive length's text after "move_no"
};
