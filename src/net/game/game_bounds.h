#pragma once

#include "engine/board_point.h"
#include "util/json/json_bounded.h"

#include <QtGlobal>

// What one message of the game server may make the client hold, each bound fixed by what
// the value can mean. A list longer than its bound reads as a value of the wrong kind
// does: a state's board makes the state unreadable, its archived moves and watchers are
// passed over, and "moves_since" or a whole move list is not taken (a session told of
// more moves than a game holds keeps what it has and tells the member). Names and chat
// lines are cut to the bounds of text_bounds, titles and notices to those below.
namespace game_bounds {

// The largest message the socket takes in: a state with a long game's archived moves and
// a full room of watchers, or a whole move list, with room to spare.
inline constexpr quint64 kMessageBytes = 1 << 20;

// Nesting and values of a message read into a JSON tree, beyond the archived moves a
// state holds flat: a whole move list and a full room of watchers together fit. Lists and
// texts are held to the bounds below by the records that read them, so the reader itself
// only keeps each within the message.
inline constexpr kvjson::JsonLimits kMessage{64, 100'000, 100'000, qsizetype(kMessageBytes)};

// The points of the largest board (kMaxBoardPoints): the entries of a board and of every
// list of its points (dead stones, seki, setup stones of one colour).
inline constexpr qsizetype kBoardPoints = kMaxBoardPoints;
// A game's moves ("moves_since", a whole move list, the archived moves): at most a few
// times the points of its board.
inline constexpr qsizetype kGameMoves = 3 * kBoardPoints;
// The watchers of one game: the members of a room.
inline constexpr qsizetype kWatchers = 5'000;
// The colours of a list of a game's sides (who pressed start, the relay's actors).
inline constexpr qsizetype kSides = 8;

// Texts of the server that a screen shows, in code points: an event's title (a panel's
// head), and a notice (an error, a game gone, why the start waits; a message line).
inline constexpr qsizetype kTitleChars = 200;
inline constexpr qsizetype kNoticeChars = 1'000;

}  // namespace game_bounds
