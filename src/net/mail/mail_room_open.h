#pragma once

#include "engine/kentou_sgf.h"
#include "net/mail/mail_finished_data.h"
#include "net/mail/mail_room_rules.h"
#include "net/mail/mail_snapshot.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// What the mail room hands the game board, the replay and the study of a game, how it
// finds the endgame row a game screen left behind, and how a reply starts.
namespace mail_room_screen {

// One map per move of the history, {"color": "B" or "W", "x", "y"}; x and y null for a pass.
QList<Json> mailReplayMoves(const MailSnapshot& snapshot);
// The game's time conditions for the 条件 tabs: unlimited, nhk, or mochi with the agreed
// main time and periods when the snapshot has them.
Json mailReplayConds(const MailSnapshot& snapshot);
// The record header of a finished game: its black, start time and white.
kentou_sgf::KtKifuHeader mailReplayHeader(const MailFinishedGame& game, const MailSnapshot& snapshot,
                                          const QString& roomLabel);

// The name the board shows for the member: the trimmed name under the colour, else the
// fallback (also without a colour).
QString mailBoardMyName332(const QMap<int, QString>& names, std::optional<int> colour, const QString& fallback);

// The games with a queued endgame proposal.
QSet<qint64> egQueuedGids(const MailSendQueue& queue);
// The first endgame row of the game queued since `before` was taken (the game was not
// among them); null when there is none.
MailQueueItem egQueuedOnReturn(const MailSendQueue& queue, const QSet<qint64>& before, qint64 gameId);

std::optional<MailFinishedGame> mailFinishedOf(const QList<MailFinishedGame>& games, qint64 gameId);

// "Re: " and the title, unless it already begins with it.
QString replyTitle(const QString& title);
// Each line of the body quoted with "> ", then two line breaks; empty for an empty body.
QString buildReplyBody(const QString& body);
// The status line after starting a reply: a mail from the office goes to its support
// address, not to a member's inbox; empty for anyone else.
QString replyNotice(const QString& from, const QString& supportMail);

}  // namespace mail_room_screen
