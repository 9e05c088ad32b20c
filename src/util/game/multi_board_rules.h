#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The rules of the hosts that hold several boards: in which rooms several games may be
// played at once, when the boards may stand side by side, and which board a host turns to
// by itself.
namespace multi_board_screen {

// The real-time rooms whose multi-game flag is set in the room catalogue: 0, 2, 3, 5, 6.
bool isMultiGameRoomId(std::optional<int> id);

// Regular, special and professional members may spread the boards.
bool spreadMemberOk(const QString& memberType);
// More than one board, a window 900 or more wide, and a member who may.
bool spreadAllowed(int count, const QString& memberType, qreal width);
// Why the member cannot spread the boards now; none when nothing stands in the way.
std::optional<QString> spreadBlockReason(const QString& memberType, qreal width);
// The spread view's grid: two columns for two boards or more, rows of two.
int spreadColumns(int count);
int spreadRows(int count);

// What a played game without a state counts as its time left.
inline constexpr qint64 kNoStateSeconds = 1073741824;
// A player's time left in seconds: the main time, the running period's rest, and the
// periods after it (all of them in the NHK method) of `extraSec` each, else `periodSec`.
qint64 remainSeconds(qint64 mainSec, qint64 periodsLeft, std::optional<qint64> periodLeftSec, bool nhk,
                     qint64 extraSec, qint64 periodSec);

// The board the playing host turns to: none while the board shown (a valid index) waits
// for the member's move; else, among the other boards where it is the member's turn, the
// one with the fewest seconds left (the lower index on a tie); none when there is none.
std::optional<int> autoPlaySwitchIndex(int current, const QList<bool>& myTurn, const QList<qint64>& remaining);

// A watching host opened for a study stays on its board this long.
inline constexpr qint64 kStudyHoldMs = 10000;
// Whether the host still stays on the study board.
bool multiAutoSwitchHeld350(const std::optional<QString>& target, qint64 nowMs, std::optional<qint64> openedAtMs);

// Whether a watched board saw something worth showing: a later move, or the game just
// finished.
bool boardActivity(int moveNo, int lastMoveNo, const QString& lastStatus, const QString& status);

}  // namespace multi_board_screen
