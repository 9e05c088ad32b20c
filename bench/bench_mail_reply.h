#pragma once

#include "util/json/json.h"

#include <QByteArray>

// A position of `size` lines whose first `stones` points hold stones of both colours in
// turn, the rest empty.
inline Json benchMailBoard(int size, int stones)
{
    Json board = Json::array();
    for (int i = 0; i < size * size; ++i)
        board.push_back(i < stones ? 1 + i % 2 : 0);
    return board;
}

// The correspondence API's reply text for a game of `moves` moves on `size` lines showing
// `board`, in state `status`, with 12 and 9 captures and three days on both clocks; the
// moves walk the board row by row. `ended` holds what a finished game adds after its
// status.
inline QByteArray benchMailReply(int size, int moves, const Json& board, const char* status,
                                 const Json& ended = Json::object())
{
    Json history = Json::array();
    for (int i = 0; i < moves; ++i)
        history.push_back(Json{{"color", 1 + i % 2}, {"x", i % size}, {"y", i / size}});
    Json side{{"main", 259'200}, {"periods", 3}};
    Json snapshot{{"size", size}, {"komi", 6.5}, {"turn", 1}, {"moves", moves}, {"board", board}, {"status", status}};
    for (const auto& [key, value] : ended.items())
        snapshot[key] = value;
    snapshot["captures"] = Json{{"1", 12}, {"2", 9}};
    snapshot["clock"] = Json{{"black", side}, {"white", side}, {"consider_sec", 60}, {"time_method", "mochi"}};
    snapshot["time"] = Json{{"black", 259'200}, {"white", 259'200}};
    snapshot["history"] = history;
    return kvjson::dumpBytes(Json{{"ok", true}, {"snapshot", snapshot}});
}
