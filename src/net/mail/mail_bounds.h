#pragma once

#include <QtGlobal>

// What the correspondence records take from a server, at most. A reply is already bounded
// in bytes and read within the bounds of every web API reply (api_bounds); these bound
// what its lists and texts can mean, so a reply that lies about its game is refused (or
// its text cut) instead of being held. A list longer than its bound reads as a value of
// the wrong kind (the reply fails to decode where a wrong kind fails it).
namespace mail_bounds {

// The service plays on 9, 13 and 19 lines; 25 lines is the largest board the program
// draws, so a board or a list of its points holds at most 625 entries.
inline constexpr int kMaxBoardSize = 25;
inline constexpr int kMaxPoints = kMaxBoardSize * kMaxBoardSize;

// A game's moves and move events: every point filled four times over, captures and
// passes included, is far beyond any game played.
inline constexpr int kMaxMoves = 4 * kMaxPoints;

// The players of one game, keyed by colour: two, with room for a server's extra keys.
inline constexpr int kMaxNames = 8;

// A member's name, a rank label, a state or step name, a date, a kind: short words.
inline constexpr int kMaxWordChars = 64;

// The parts of a negotiation step's identity.
inline constexpr int kMaxKeyParts = 16;

// The mails of one box: years of a busy member's correspondence.
inline constexpr qsizetype kBoxMessages = 10'000;
// The kinds of correspondence room a member may use (three).
inline constexpr qsizetype kRoomKinds = 100;

}  // namespace mail_bounds
