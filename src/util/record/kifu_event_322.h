#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// Record titles and conditions shared by the savers, the record search and the replay.
namespace kifu_event_322 {

// The event title of a record from a relay room (rooms 9 and 10; without a room number,
// a room name of theirs), trimmed, with a leading 【中継前】, 【中継中】 or 【中継終了】
// made 【中継】. Nullopt for a blank title or another room.
std::optional<QString> kifuEventTitle(const std::optional<QString>& title, std::optional<int> roomNo,
                                      const std::optional<QString>& roomName = std::nullopt);

// The label that heads a saved record: the relay event title, else the room name.
std::optional<QString> kifuHeadLabel(const std::optional<QString>& roomName, const std::optional<QString>& title,
                                     std::optional<int> roomNo = std::nullopt);

// The time conditions of a searched record as a match-conditions map: time type 2 is
// {"time_method": "nhk", "byoyomi", "think_time", "think_number"}, 1 is
// {"time_method": "mochi", "byoyomi"}, each number only when given; else nullopt.
std::optional<Json> ktCondsOfRecord(std::optional<int> readSeconds, std::optional<int> thinkNumber,
                                    std::optional<int> thinkTime, std::optional<int> timeType);

}  // namespace kifu_event_322
