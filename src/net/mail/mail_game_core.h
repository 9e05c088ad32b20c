#pragma once

#include "net/mail/mail_lines.h"
#include "net/mail/mail_move_draft.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The rules core of the correspondence board, as far as the mail room needs it: the JSON
// of queued moves and of the unsent compose area inside the queue document the room keeps
// on the server, and the room's label of a kind. Plain functions without state. The
// writers keep their keys in a fixed order, so two documents compare by their text.
namespace mail_game_core {

// {"kind", "game_id", "color", "x", "y", "seconds", "opponent", "anticipation"}: every key
// always written, the lines as [[[x, y], …], …] or null.
Json moveDraftToJson(const MailMoveDraft& draft);
// The row of a stored queue item. Missing keys and nulls take 0, the empty text and no
// lines; a numeric key holding anything but a number, or lines that are no lines, fail
// with a decode failure (a format error), as does a value that is no object.
Outcome<MailMoveDraft> moveDraftFromJson(const Json& map);
// The stored "anticipation" value: none when it is no list or no line of two points or
// more survives; points that are no lists of two items or more are skipped, and lines the
// anticipation builder would refuse (too long, a ninth, an odd one not ending in a pass, a
// second answer to a prediction) are dropped. A point whose first two items are not
// numbers fails with a decode failure.
Outcome<std::optional<MailLines>> antFromJson(const Json& value);
// The pass row of a member's pass, with its lines as given.
MailMoveDraft mailPassDraft(const std::optional<MailLines>& lines, int colour, qint64 gameId, const QString& opponent,
                            int seconds);
// The row that sends the member's confirmed endgame proposal.
MailMoveDraft mailEndgameSendDraft(int colour, qint64 gameId, const QString& opponent);
// The same row with other lines; an empty list is no lines.
MailMoveDraft draftWithAnticipation(const MailMoveDraft& draft, const std::optional<MailLines>& lines);

// The mail room's unsent compose area: {"to", "title", "body", "game_id"}.
Json composeToJson(const QString& body, qint64 gameId, const QString& title, const QString& recipient);
// True when both queue documents encode to the same JSON text.
bool sameQueuePayload(const Json& a, const Json& b);

// The name of the mail room of a kind, "メール対局" for a kind without one.
QString mailRoomCenterLabel(const QString& kind);

}  // namespace mail_game_core
