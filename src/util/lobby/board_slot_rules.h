#pragma once

#include <QString>

#include <optional>

// The lobby's rules for the member's playing boards on plain values: where a match goes,
// which kept seats open, and what a rejoined game's first state means.
namespace room_lobby_screen {

// At most this many boards are played at once.
inline constexpr int kMaxBoards = 4;

// Where a game that the server made for the member goes.
enum class MatchRoute {
    adopt,     // a new board
    keepSeat,  // kept, to be opened when a board is free
    already,   // it is on a board already
    noBoard,   // no board can take it: a second board where only one game may be played, or all taken
};
MatchRoute matchRoute(bool onBoard, int boards, bool multiRoom, bool eventSeat);

// What the kept seats allow now, with `kept` seats, `boards` boards of which `active` are
// neither finished nor gone: how many seats open, or whether the member is told that a
// seat waits for a finished board to close.
struct SeatPlan {
    int open = 0;
    bool notice = false;
};
SeatPlan pendingSeatPlan(int kept, int boards, int active, bool multiRoom);

// Whether a rejoined game's first state tells that it ended while the member was away
// with the member's loss by a lost line: finished, the reason "disconnect" or "回線切れ",
// and the winner the other side of `colour`.
bool lostByLineWhileAway(const QString& status, const QString& reason, const QString& winner, int colour);

// The passing notices of seats and matches that find no board. Room 6 is the lesson room.
QString seatKeptText(std::optional<qint64> room);
QString seatOpenedText(std::optional<qint64> room);
QString seatWaitsText(std::optional<qint64> room);
QString noBoardText(bool multiRoom);

}  // namespace room_lobby_screen
