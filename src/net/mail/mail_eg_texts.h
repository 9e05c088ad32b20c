#pragma once

#include "net/mail/mail_endgame.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// How the correspondence board words the end of a game: who acts in each endgame step,
// the step's guidance and whose it is, the confirmation of a last proposal, the note that
// a confirmed proposal waits to be sent, the member's sentence for a finished game, and
// the labels of results and proposals. The endgame fields come from the snapshot's
// record; `egCorrecting` is whether the member is correcting the other side's proposal.
namespace mail_game_core {

QList<int> mailEgActors(const MailEndgame& eg);
// The empty text when the step has no guidance.
QString mailEgGuidance(const MailEndgame& eg, bool egCorrecting, int myColour);
// The guidance asks something of the member (shown red) rather than telling what the
// other side does (dark green).
bool mailEgGuideMine(const MailEndgame& eg, bool egCorrecting, int myColour);
std::optional<QString> mailEgConfirmFinal332(const Json* endIfIdle, const QString& label);
QString mailEgPendingGuide332(const MailEndgame& eg);
// None when the result's reason has no sentence of its own.
std::optional<QString> mailEgResultMessage(const Json& result, bool kids, int myColour, const QString& opponent);
// 黒3目半勝, 白勝, 持碁; empty without a winner.
QString mailWinLabel(const std::optional<Json>& map);
QString mailResignedText();

}  // namespace mail_game_core
