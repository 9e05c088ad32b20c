#pragma once

#include "messages/mail_conds_text.h"

#include <QList>
#include <QString>

// The mail room's user guide, shown by its 操作説明 button.
namespace mail_room_screen {

// Eighteen paragraphs, one a line, with an empty line between two.
QString mailRoomHelpText();
// The guide cut into runs line by line: each heading up to its "】" red, the rest of the
// line with its line break plain; the last line has no line break.
QList<CondsSpan> helpSpans();

}  // namespace mail_room_screen
