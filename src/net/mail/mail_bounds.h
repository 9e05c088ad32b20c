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

// The mails of one box: years of a busy member's correspondence. The members a box names
// (its profiles) are at most one per mail.
inline constexpr qsizetype kBoxMessages = 10'000;
inline constexpr qsizetype kBoxProfiles = kBoxMessages;
// The member's finished games, as many as a box holds mails.
inline constexpr qsizetype kFinishedGames = kBoxMessages;
// What one member has under way at a time: the rows of the send queue, the games whose
// endgame proposal waits to be sent, open seeks, personal contacts.
inline constexpr qsizetype kQueueItems = 1'000;
inline constexpr qsizetype kMemberGames = 1'000;
inline constexpr qsizetype kSeeks = 1'000;
inline constexpr qsizetype kContacts = 1'000;

// Anticipation lines of a queued move: at most 8 lines of at most 8 points.
inline constexpr qsizetype kAntLines = 8;
inline constexpr qsizetype kAntLinePoints = 8;

// A mail's title, a one-line label (a result, a time limit), a text of conditions, and a
// mail's body.
inline constexpr qsizetype kTitleChars = 200;
inline constexpr qsizetype kLabelChars = 200;
inline constexpr qsizetype kCondsTextChars = 2'000;
inline constexpr qsizetype kBodyChars = 20'000;

// Reference diagrams: the sendings of one game, the diagrams of one sending, the moves of
// one diagram, the marks on one diagram (a few per point), and one diagram's text.
inline constexpr qsizetype kRefSends = 1'000;
inline constexpr qsizetype kRefNodes = 20;
inline constexpr qsizetype kRefMoves = 100;
inline constexpr qsizetype kRefMarks = 4 * kMaxPoints;
inline constexpr qsizetype kRefTextChars = 1'000;
// The kinds of correspondence room a member may use (three).
inline constexpr qsizetype kRoomKinds = 100;

}  // namespace mail_bounds
