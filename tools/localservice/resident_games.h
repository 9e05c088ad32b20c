#pragma once

#include "localservice/game_table.h"
#include "localservice/scripted_seat.h"
#include "util/async/clock.h"
#include "util/json/json_fwd.h"

#include <QObject>
#include <QString>

#include <array>
#include <map>
#include <memory>

class GameSide;
class LobbyResidents;

// The lobby residents' games, served and played by the game server, so that every game a
// room lists can be watched. A listed entry becomes a game of its id with the entry's
// players and ranks, board, komi, handicap and time method (the figures of that method
// by board size), its moves already played and its watchers standing by; two scripted
// seats play it on, a move every kPaceMs on the program's clock, until one resigns some
// thirty to ninety moves later. A player the entry shows as away is away on the game server too: one whose
// line is lost loses by it when the game server's allowance for a lost line runs out, one who has not come
// kAwayLossMs after the listing. An entry marked finished is a game that has just
// ended. An ended game leaves the list once the lobby stops listing it (and the game
// server, unless someone still watches it); the room gets a fresh game in place of one
// that fillGames made. A game the game server already held
// under the entry's id is listed as it stands.
class ResidentGames : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPaceMs = 5000;
    static constexpr qint64 kAwayLossMs = GameTable::kLineLossSec * 1000LL;

    ResidentGames(GameSide& games, LobbyResidents& residents, QObject* parent = nullptr);
    ~ResidentGames() override;

    // Whether the residents play on (they do at first); off, their games stand still.
    void setPlaying(bool on);

private:
    struct Hosted {
        qint64 room = 0;
        bool made = false;    // the game server holds the game for this entry
        bool filled = false;  // fillGames made the entry: a fresh one follows it
        int endAt = 0;        // the move count from which the side to move resigns
        std::array<std::unique_ptr<ScriptedSeat>, 2> seats;
        Timer away;
        Timer unlist;
    };

    void _list(qint64 room, const Json& entry, bool filled);
    void _unlist(const QString& id);
    void _onUpdated(const QString& id);
    void _ended(const QString& id, Hosted& hosted);
    // The seats' way of playing: on at the pace, a resignation once the end is due, or
    // nothing while the residents stand still.
    void _drive(const QString& id, Hosted& hosted);

    GameSide& _games;
    LobbyResidents& _residents;
    std::map<QString, Hosted> _hosted;
    bool _playing = true;
};
