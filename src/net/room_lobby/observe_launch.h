#pragma once

#include "net/lobby/ongoing_game.h"

#include <QList>
#include <QString>

#include <optional>

// What the lobby does when the member asks to watch games (the tool bar's "観戦" and
// "検討", the watching banner's "盤へ戻る"): which games are new, whether the request is
// refused, which games are announced to the lobby server and which board shows first.
namespace room_lobby_screen {

// A game the member watches already: its id as text and whether its session says it is
// over.
struct WatchedGame {
    QString gameId;
    bool finished = false;
};

struct ObservePlan {
    bool nothing = false;          // no new games and none watched: nothing happens
    std::optional<QString> refusal;  // the notice of a refused request
    QList<qint64> newIds;          // the given ids not watched yet, in the given order
    QList<qint64> announce;        // the new ids the lobby server is told of ("observe")
    std::optional<QString> first;  // the board the host shows first
};

// Whether the games list marks the game finished.
bool isFinishedGid(const QList<OngoingGame>& games, qint64 id);

// The plan for watching `given` (in selection order) beside `watched`: a "free" member
// watches one game at a time; a finished game may be watched with running ones but not
// with a second finished one; at most four games are watched. The first board is the
// first new game, else the first given one, else `current`.
ObservePlan observePlan(const QList<qint64>& given, const QList<WatchedGame>& watched,
                        const QList<OngoingGame>& games, const QString& memberType,
                        const std::optional<QString>& current);

}  // namespace room_lobby_screen
