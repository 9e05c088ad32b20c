#pragma once

#include "localservice/game_table.h"
#include "localservice/http_side.h"
#include "localservice/member_book.h"

#include <QString>

class GameSide;
class LobbySide;

// Relay games of a venue that a member records for the service. offer() makes one: a
// game between two venue players that waits for its recorder's start, listed in a room
// with its event title and, for the recorder, "you_record". On the general API for the
// local run: "POST /local/recorded_game" ({"member", "room" (default 9), "size"
// (default 19), "title"}) makes one for that member; "POST /local/recorder" ({"game",
// "member"}) appoints another recorder, whose predecessor's board is then told.
class RelayDesk {
public:
    static constexpr qint64 kDefaultRoom = 9;
    static inline const QString kDefaultTitle = QStringLiteral("【中継】コルヴァン名人戦 第一局");

    RelayDesk(HttpSide& side, MemberBook& members, GameSide& games, LobbySide& lobby);

    // A relay game of `setup` (its players taken as the venue's) that `recorder` records,
    // listed in `room`; answers its id.
    QString offer(const MemberBook::Member& recorder, GameSetup setup, qint64 room = kDefaultRoom,
                  const QString& eventTitle = kDefaultTitle);

private:
    LocalAnswer _offer(const LocalRequest& request);
    LocalAnswer _appoint(const LocalRequest& request);

    MemberBook& _members;
    GameSide& _games;
    LobbySide& _lobby;
};
