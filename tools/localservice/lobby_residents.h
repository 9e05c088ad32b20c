#pragma once

#include "util/json/json_fwd.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

// Members and games of the rooms that no connection stands for, so that a room looks
// lived in and tests can fill a room of any size. Members and games are kept as the
// entries that "list" and "games" carry; the service shows them after its own members
// and games. A game's entry describes the game (players, board, terms, moves, watchers);
// the game host told of every game added, replaced or taken out serves and plays it.
// Also the room's scrolling notice and the fields a test lays over an online member's own
// roster entry (its class, say).
class LobbyResidents {
public:
    // A game entry listed (added, or replacing one of its id) in a room; `filled` when
    // fillGames made it.
    using GameListed = std::function<void(qint64 room, const Json& entry, bool filled)>;
    // A game no longer listed, by its id in text form.
    using GameUnlisted = std::function<void(const QString& id)>;

    LobbyResidents();
    ~LobbyResidents();
    LobbyResidents(const LobbyResidents&) = delete;
    LobbyResidents& operator=(const LobbyResidents&) = delete;

    // A member's roster entry ("uid" set); a later entry with the same uid replaces it.
    void addMember(qint64 room, const Json& player);
    // `count` members more, uids "r<room>-<n>", with varied names, ranks and states.
    void fillMembers(qint64 room, int count);
    bool removeMember(const QString& uid);
    // A game's entry ("game" set); a later entry with the same id replaces it.
    void addGame(qint64 room, const Json& game);
    // `count` games more, ids from the base's 9000 on, some of them finished or with a player away;
    // each made so far has players of its own, so a game made in place of one that ended
    // is not another copy of the last.
    void fillGames(qint64 room, int count);
    // The run's block of game ids: the games filled from now take theirs from it, so they
    // meet neither the stored records nor the games of another run.
    void setGameIdBase(qint64 base) { _nextGame = std::max(_nextGame, base + kFirstGame); }
    // Takes a game out of its room's list; false when no room lists it.
    bool removeGame(const QString& id);
    void clear();
    // Who serves the games: told of those listed already and of every change from now.
    void setGameHost(GameListed listed, GameUnlisted unlisted);

    QList<Json> members(qint64 room) const { return _members.value(room); }
    QList<Json> games(qint64 room) const { return _games.value(room); }
    // Resident members per room.
    QHash<qint64, qint64> counts() const;

    // Fields laid over an online member's own entry, by uid.
    void setMemberFields(const QString& uid, const Json& fields);
    Json withMemberFields(const QString& uid, Json entry) const;

    // The "telop" of every "list"; none leaves it out.
    void setTelop(const std::optional<QString>& text) { _telop = text; }
    std::optional<QString> telop() const { return _telop; }

    // The official room with a handful of members and games, a few members elsewhere and
    // a notice: what a newcomer of the README's run sees.
    void populateDemo();

private:
    QHash<qint64, QList<Json>> _members;
    QHash<qint64, QList<Json>> _games;
    GameListed _listed;
    GameUnlisted _unlisted;
    QHash<QString, Json> _memberFields;
    std::optional<QString> _telop;
    static constexpr qint64 kFirstGame = 9000;
    qint64 _nextGame = kFirstGame;
    int _gamesFilled = 0;
};
