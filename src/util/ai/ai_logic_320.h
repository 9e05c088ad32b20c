#pragma once

#include <QString>

// Rules of the AI hand-off shared by the screens that make a game reference.
namespace ai_logic_320 {

// The kind of game a record of `room` is for the AI service: "mail" for the
// correspondence rooms 5, 7 and 8, else "net".
QString kvAiKindOfRoom(qint64 room);

}  // namespace ai_logic_320
