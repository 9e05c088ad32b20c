#pragma once

#include "engine/kentou_sgf.h"
#include "net/mail/mail_box_data.h"
#include "net/mail/mail_room_rules.h"
#include "net/mail/mail_finished_data.h"
#include "net/mail/mail_snapshot.h"

#include <QList>
#include <QString>

#include <optional>

// The texts of the mail room's message view and member panel, and the record header of a
// correspondence game handed to the replay and study screens.
namespace mail_room_screen {

// The selected message's body, else the first message's, else empty: the inbox and the
// trash box show their first message until another is picked.
QString inboxPaneBody(const QList<MailMessage>& list, const MailMessage* selected);
// A mail's body as the message view shows it: a body cut to a mail's length says so on a
// line of its own after it.
QString mailBodyShown(const MailMessage& message);
// The status line's word on a box that held more mails (`games`: finished games) than the
// room keeps: how many it shows of how many.
QString mailBoxCutNotice(const QString& box, qsizetype shown, qsizetype dropped, bool games);
// The send queue at its bound: 保存 refused, a game's board opened read-only, what the
// board handed back left out, and endgame proposals the server lists left waiting there.
QString mailQueueFullText();
QString mailQueueFullBoardNote();
QString mailQueueFullReturned(const MailMoveDraft& draft);
QString mailQueueEndgamesWaiting(qsizetype n);
// The server's queue longer than a queue holds: how many rows show of how many.
QString mailQueueCutNotice(qsizetype shown, qsizetype total);
// Rows that left the server's queue in another room (another window, or a copy elsewhere),
// whether sent, refused or taken back, which this room cannot know; and rows it added.
QString mailQueueLeftNotice(qsizetype n);
QString mailQueueAddedNotice(qsizetype n);
// Four lines: the game and its terms, the players, moves and result, start and end.
QString finishedSummary(const MailFinishedGame& game);
// A message may be reported from the inbox, or from the trash box when it came from the
// inbox: a personal one of another member.
bool mailMessageReportable(MailBoxKind box, const MailMessage& message, const QString& me);
// "会費残日数：" and the days, "－" when unknown.
QString mailFeeDaysLabel(std::optional<qint64> feeDays);
// The header of a correspondence game: the snapshot's exact komi, no handicap, the start
// as the date, the moves without passes and the result with its SGF text.
kentou_sgf::KtKifuHeader mailReplayHeaderOf(const QString& black, const QString& roomLabel, const MailSnapshot& snapshot,
                                const QString& startTime, const QString& white);

}  // namespace mail_room_screen
