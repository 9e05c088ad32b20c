#pragma once

#include "localservice/http_side.h"
#include "localservice/scripted_seat.h"

#include <map>
#include <memory>

class GameSide;
class LobbySide;
class MemberBook;

// The local run's way to play alone, on the general API: "POST /local/scripted_game"
// ({"member", "colour" 1 or 2 (default 1), "size" (default 9), "handicap" (default 0),
// "stone_mode" ("free" leaves the handicap stones to black), "start" (the players start
// it: default false), "auto" (default true)}) makes a game between that member and a
// scripted seat that answers each of its turns after two seconds unless "auto" is false,
// and lists it for the member's next lobby login; "POST /local/scripted_seat" ({"game", "do": "play" with "x" and "y", "pass",
// "resign", "auto" with "on", or "act" with the "message" of any player's action, such
// as {"type": "propose"} in the endgame}) tells the game's seat what to do now; "POST
// /local/scripted_offer" ({"member"}) has the lobby's scripted opponent offer that member,
// online in a room, a game at once; "POST /local/event_seat" ({"member", "room" (default the
// member's), "opponent" (the user id of a resident of that room; default the scripted
// opponent), "seat_sec" (default 5), "start_sec" (default 300)}) keeps a seat of an event
// for that member, who is seated at its game after "seat_sec" seconds; the game starts at
// its fixed time, "start_sec" seconds after the seating.
class SeatDesk {
public:
    static constexpr qint64 kAutoThinkMs = 2000;

    SeatDesk(HttpSide& side, MemberBook& members, GameSide& games, LobbySide& lobby);
    ~SeatDesk();

    ScriptedSeat* seat(const QString& gameId) const;
    // Seats a scripted player of that colour in a game made elsewhere (the lobby's match
    // against its scripted opponent); it answers each of its turns after two seconds.
    ScriptedSeat* seatIn(const QString& gameId, int colour);

private:
    LocalAnswer _game(const LocalRequest& request);
    LocalAnswer _seat(const LocalRequest& request);
    LocalAnswer _offer(const LocalRequest& request);
    LocalAnswer _eventSeat(const LocalRequest& request);

    MemberBook& _members;
    GameSide& _games;
    LobbySide& _lobby;
    std::map<QString, std::unique_ptr<ScriptedSeat>> _seats;
};
