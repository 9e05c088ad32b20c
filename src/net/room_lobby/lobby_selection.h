#pragma once

#include "net/lobby/chat_event.h"
#include "net/lobby/lobby_player.h"
#include "net/lobby/ongoing_game.h"

#include <QList>
#include <QString>

#include <optional>

// The room lobby's rules on its lists: the selections of games and members (each kept in
// selection order), the counts of the information bar and the member's own class.
namespace room_lobby_screen {

// The answer of a tap on a game: the new selection and the notice to show, if any.
struct GameSelection {
    QList<qint64> selected;
    std::optional<QString> notice;

    friend bool operator==(const GameSelection&, const GameSelection&) = default;
};

// A tap on game `id`: a selected game leaves the selection; a finished game (or any game
// while a finished one is selected) is selected alone; a member of type "free" selects
// one game only, and nobody more than four.
GameSelection toggleGameSel(const QList<qint64>& selected, const QList<OngoingGame>& games, qint64 id,
                            const QString& memberType);
// A tap on a member: added at the end when absent, removed when present.
QList<QString> toggleUid(const QList<QString>& selected, const QString& uid);

// The selection without the games that the list no longer holds.
QList<qint64> keepListedGames(const QList<qint64>& selected, const QList<OngoingGame>& games);
// The selection without the members that the roster no longer holds.
QList<QString> keepRosterUids(const QList<QString>& selected, const QList<LobbyPlayer>& players);
// The designated partners after a chat event: a member who left the chat leaves the
// selection; another member's designated line adds its sender, so that replies go back.
QList<QString> designationAfterChat(const QList<QString>& selected, const ChatEvent& event, const QString& myUid);

// The game that "記録" opens: among the unfinished games the member is appointed to
// record, the one selected alone, else the only one; none when that picks nothing.
std::optional<OngoingGame> recorderPick(const QList<qint64>& selected, const QList<OngoingGame>& games);

// Games not finished.
qint64 ongoingCount(const QList<OngoingGame>& games);
// The member's own class number: kaikyu, else klass + 1, of the member's roster row;
// none when the member is not on the roster.
std::optional<qint64> myKaikyu(const QList<LobbyPlayer>& players, const QString& myUid);

}  // namespace room_lobby_screen
