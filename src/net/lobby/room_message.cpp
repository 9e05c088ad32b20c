#include "net/lobby/room_message.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

RoomMessage RoomMessage::fromList(const Json& message, bool* broken)
{
    LobbyFields f(message);
    RoomMessage m;
    m.title = f.textOr("room_message_title", {});
    m.lines = f.texts("room_message");
    m.redPhrases = f.texts("room_message_red");
    if (const Json* byLine = f.list("room_message_red_lines")) {
        m.redPhrasesByLine.reserve(qsizetype(byLine->size()));
        for (const Json& line : *byLine) {
            if (!line.is_null() && !line.is_array())
                f.breaks();
            m.redPhrasesByLine.append(lobby_fields::textsOf(line));
        }
    }
    if (f.broken() && broken)
        *broken = true;
    return m;
}
