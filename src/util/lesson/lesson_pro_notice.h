#pragma once

#include "util/lobby/room_message_spans.h"

#include <QList>
#include <QString>
#include <QStringList>

// The notice to teachers on the schedule tab, about how members move their bookings, with
// the phrases that matter in red.
namespace lesson_screen_227 {

QString lessonProNoticeTitle();
QStringList lessonProNoticeLines();
// One line cut into plain and red bold spans; one plain span when no phrase occurs.
QList<room_lobby_screen::RoomMsgPart> proNoticeSpans(const QString& line);

}  // namespace lesson_screen_227
