#pragma once

#include "net/mail/mail_endgame.h"
#include "net/mail/mail_move.h"

#include <QList>
#include <QString>

#include <optional>

// The small rules and labels of the correspondence board: when the member may leave it,
// whether the game has no time limit, the pass notices, arbitration, the line-drop
// labels and the title of the board's bar.
namespace mail_game_core {

// The board may be left in this endgame step: not while the member's own part of the
// negotiation waits to be finished.
bool mailExitEnabled(const QList<int>& calcPressed, std::optional<int> egMailPending, const QString& egState,
                     int myColour, const QString& scene);
// The method is "unlimited" or either side's main time is below 0.
bool mailUnlimitedGame(int blackMain, int whiteMain, const QString& method);
// The colour whose pass the member should be told of: the opponent's pass, else an
// automatic pass of the member's own lines.
std::optional<int> passNoticeColorOf(const QList<MailMove>& events, int myColour, int opponentColour);
// Arbitration is offered in the rooms that allow it, never in free games.
bool mailJudgeSelectable(const QString& kind);
// Joint marking has just begun after play stopped: nothing pressed, confirmed or denied.
bool mailStopPassNoticeVisible(const MailEndgame& eg);

// The line-drop condition ("通算120秒") and a side's line-drop time ("95 秒"); "—" for a
// timeless game, 120 seconds when the server gives nothing.
QString mailDiscCondLabel(std::optional<int> limit, bool timeless);
QString mailDiscTimeLabel(std::optional<int> limit, std::optional<int> side, bool timeless);
// "メール対局：name（黒番）", without the name part when it is empty.
QString mailBandTitle(int myColour, const QString& myName);

}  // namespace mail_game_core
