#pragma once

#include "net/lobby/lobby_player.h"
#include "net/lobby/match_info.h"
#include "ui/lobby/room_lobby_state.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LobbyOffers;
class LobbySlots;
class RoomLobbyScreen;

// What the lobby does with the games the server makes or keeps for the member, with the
// games it still holds for a member who comes back, with called-off matchings, and with
// the challenges the member sends to selected members one after another.
class LobbyMatches : public QObject {
    Q_OBJECT
public:
    LobbyMatches(RoomLobbyScreen& screen, RoomLobbyState& st, LobbySlots& boards, LobbyOffers& offers);

    void onMatched(const MatchInfo& info);
    // Keeps a match as a seat to open when a board is free.
    void keepSeat(const MatchInfo& info);
    void onRejoin(const RejoinInfo& info);
    // A matching was called off ("取消" when the server gave no reason).
    void onCancelled(const QString& reason);
    // Challenges the next member of the chain still on the roster.
    void challengeNext();
    // Challenges one member of the roster.
    void challengeDialog(const LobbyPlayer& player);

    // The lesson application to send with a challenge in the lesson room; none when the
    // member gives up. Set by the lesson room.
    std::function<Pending<std::optional<Json>>(const LobbyPlayer& player)> lessonApply;

private:
    bool _multiRoom() const;

    RoomLobbyScreen& _screen;
    RoomLobbyState& _st;
    LobbySlots& _slots;
    LobbyOffers& _offers;
};
