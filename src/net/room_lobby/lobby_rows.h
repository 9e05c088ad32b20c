#pragma once

#include "net/lobby/lobby_player.h"
#include "net/lobby/lobby_self_info.h"
#include "net/lobby/ongoing_game.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

// What one row of the room lobby's games and roster lists shows: its cells as runs of
// text with their colours, and the row's own background and text colour. Colours are
// ARGB; none means the row's text colour (for a run) or the list's default (for a row).
namespace room_lobby_screen {

struct LobbySpan {
    QString text;
    std::optional<quint32> colour;
    bool bold = false;

    friend bool operator==(const LobbySpan&, const LobbySpan&) = default;
};

struct LobbyCell {
    // Nearly every cell is one run: it is held in place, so a row costs one allocation for
    // its cells and not one more for each cell.
    QVarLengthArray<LobbySpan, 1> spans;

    // The runs' texts joined.
    QString text() const;
    friend bool operator==(const LobbyCell&, const LobbyCell&) = default;
};

struct LobbyRow {
    QString key;  // "game-" and the game id, "roster-" and the uid
    QList<LobbyCell> cells;
    std::optional<quint32> background;
    std::optional<quint32> textColour;

    friend bool operator==(const LobbyRow&, const LobbyRow&) = default;
};

// A list's column headers and their flex weights.
struct LobbyColumns {
    QStringList labels;
    QList<int> flex;

    friend bool operator==(const LobbyColumns&, const LobbyColumns&) = default;
};

inline constexpr quint32 kLobbySelectedRow = 0xFF1F3B73;

// The rooms whose lists show relayed professional games (9 and 10).
bool isProListRoom(std::optional<int> roomId);

// A row's key, and the record's id a key names (none when it names no row of the kind).
QString gamesKey(qint64 game);
std::optional<qint64> gameOfKey(QStringView key);
QString rosterKey(const QString& uid);
std::optional<QString> uidOfKey(QStringView key);

// The games list of a room.
LobbyColumns gamesColumns(bool proRoom);
LobbyRow gamesRow(const OngoingGame& game, bool proRoom, bool selected);

// The roster of a room: the lesson room (6) shows capacity and free places, the
// professional rooms (9 and 10) fewer columns, the others the region.
LobbyColumns rosterColumns(std::optional<int> roomId);
// `me`: the member's own row; `selected`: the uid is among the selected members.
LobbyRow rosterRow(const LobbyPlayer& player, std::optional<int> roomId, bool me, bool selected);

// The stats card: the rank label and the class number of the member's own roster row
// ("－" when the member is not on the roster, or has no label), and the six result cells:
// the list's own figures when it sent them, else the standings' wins, losses and draws
// and "－" three times.
QString myRankLabel(const QList<LobbyPlayer>& players, const QString& myUid);
QString myKaikyuText(const QList<LobbyPlayer>& players, const QString& myUid);
QStringList statsCells(const std::optional<LobbySelfInfo>& info, qint64 wins, qint64 losses, qint64 draws);

}  // namespace room_lobby_screen
