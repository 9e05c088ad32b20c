#pragma once

#include "util/json/json_bounded.h"

#include <QtGlobal>

// What one message of the lobby server may make the client hold, each bound fixed by what
// the value can mean. A list longer than its bound reads as a value of the wrong kind
// (the message is dropped where a wrong kind drops it). Names and chat lines are cut to
// the bounds of text_bounds.
namespace lobby_bounds {

// The members of one room's roster ("players" of "list"). The service names no room's
// capacity, and its rooms are open to every member of a kind; this is the largest room
// the client is built to show in time.
inline constexpr qsizetype kRoomMembers = 20'000;

// The largest message the socket takes in: a full roster of members of every field (some
// 200 to 300 bytes each), with room to spare. The socket holds a message whole and
// decodes it once (to UTF-16), so its size is also what one message may cost the loop.
inline constexpr qint64 kMessageBytes = 8 * 1024 * 1024;

// Nesting and values of a message: a full roster holds up to some twenty values a member.
// Lists and texts are held to the bounds below by the records that read them, so the
// reader itself only keeps each within the message.
inline constexpr kvjson::JsonLimits kMessage{64, 20 * kRoomMembers, 100'000, kMessageBytes};

// The games under way in one room ("games"): each seats members of the room.
inline constexpr qsizetype kRoomGames = kRoomMembers;
// The games an "online_ok" hands back to rejoin: the member plays at most 4 boards at
// once; event seats may add a few. Entries past this are passed over.
inline constexpr qsizetype kRejoinGames = 16;
// The records of one answer of the record search ("results"): a page of results.
inline constexpr qsizetype kSearchResults = 1'000;
// The rungs of the rank ladder: every kyu and dan rank, twice over.
inline constexpr qsizetype kLadderRungs = 200;
// Rooms of the service ("rooms", "my_seek_rooms", "room_counts"): the catalogue holds 12.
inline constexpr qsizetype kRooms = 100;
// Lines and phrases of a room's message.
inline constexpr qsizetype kMessageLines = 100;
// The name slots of a member (three).
inline constexpr qsizetype kNameSlots = 16;
// The names of a "chat_blocked": members of the room.
inline constexpr qsizetype kLeftNames = kRoomMembers;

}  // namespace lobby_bounds
