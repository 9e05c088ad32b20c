#pragma once

#include "net/mail/mail_room_rules.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The send queue as the server keeps it and as the room shows it: the JSON of its rows and
// of the whole payload, the labels and view texts of rows, and how a run picks out the
// mails that travel attached to a queued move of their game.
namespace mail_room_screen {

// {"kind": "mail", "to", "title", "body", "game_id"} for a mail; the move draft's own map
// for a move, pass or endgame row.
Json draftToJson(const MailQueueValue& item);
// The rows' maps in queue order.
Json queueToJson(const MailSendQueue& queue);

// One line naming a row, for the draft view and the refusals of a run.
QString queueItemLabel(const MailQueueValue& item);
// What the message view shows for a selected queue row.
QString draftViewText(const MailQueueValue& item);
// The two note lines under the compose fields.
QStringList composeNoteLines(const QString& recipient, qint64 gameId);

// Games with a move, pass or endgame row in the queue.
QSet<qint64> queuedMoveGids(const MailSendQueue& queue);
// A mail about one of those games: it travels attached to its game's row. A mail to the
// office never does: the opponent would read it.
bool attachToKifuMail(const MailQueueValue& item, const QSet<qint64>& moveGids);

// The office's name as a recipient.
QString mailOffice();
// The body of a mail to the office about a game: the game's number first, so that the
// office knows which game is meant.
QString officeMailBody(const MailDraft& mail);

// The mails taken out of the queue to go attached: per game in queue order, the games in
// the order they first occur.
struct MailAttachables {
    QList<qint64> games;
    QMap<qint64, MailSendQueue> mails;

    qsizetype count() const;
    // The mails of one game, taken out of the map (empty when there are none).
    MailSendQueue take(qint64 gameId);
    // Every mail still held, game by game, the map emptied.
    MailSendQueue takeAll();
};
MailAttachables takeAttachables(MailSendQueue& queue);

// Games whose clock runs until their queued move or pass goes out.
int mailClockRunningGames(const MailSendQueue& queue);

}  // namespace mail_room_screen

struct MailGameSeat;
struct MailSnapshot;

namespace mail_room_screen {

// What a game's state says of a queued move, pass or endgame row whose request ended
// without a readable answer, `movesAtRequest` being the game's move count when that
// request went out (-1 when unknown). A move or pass stands when the record holds a move
// or pass of the member's colour at that number, or when play has stopped or ended; it was
// not taken while the game has not moved past that count, as a record that holds every
// move the state counts, or the count of a state without a record, shows. An endgame row
// stands once its proposal no longer waits. Anything else cannot be told from the state:
// a record shorter than the count, or a state with neither.
enum class MailRowFate { stands, notTaken, unknown };
// The game's move count as that check goes by it: the length of the record when the state
// carries one that holds every move it counts, else the count the state gave; none when
// the record is shorter than the count, or the state gave neither.
std::optional<qint64> mailRecordCount(const MailSnapshot& state);
MailRowFate draftStandsIn(const MailMoveDraft& draft, qint64 movesAtRequest, const MailSnapshot& state);

// What makes two rows the same action, as a fingerprint for the list of rows without an
// answer: a move's game, colour, kind and point (not its lines or seconds, which the
// board may remake), an endgame row's game and colour, a mail's whole content. Hashed, so
// that no mail text goes into the local store.
QString mailRowFingerprint(const MailQueueValue& item);

// The member's colour in a game: the reader's colour when the reply names one (none unless
// 1 or 2), else the last colour the names list the member under.
std::optional<int> mailMySeatOf(const MailGameSeat& seat, const QString& me);

}  // namespace mail_room_screen
