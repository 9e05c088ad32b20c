/*
 * Builds the room's message panel from a message, with each list held to kMessageLines entries.
 * Faults are gathered in the LobbyFields object and reported at the end, while the panel is
 * returned in either case.
 */
#include "net/lobby/room_message.h"

#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

RoomMessage RoomMessage::fromList(const Json& message, bool* broken)
{
    LobbyFields f(message);
    RoomMessage m;
    m.title = f.textOr("room_message_title", {});
    m.lines = f.texts("room_message", lobby_bounds::kMessageLines);
    m.redPhrases = f.texts("room_message_red", lobby_bounds::kMessageLines);
    if (const Json* byLine = f.list("room_message_red_lines", lobby_bounds::kMessageLines)) {
        m.redPhrasesByLine.reserve(qsizetype(byLine->size()));
        for (const Json& line : *byLine) {
            // A null line is allowed. Each line appends an entry, even a faulty one, so index i
            // here still belongs to line i.
            if (!line.is_null() && (!line.is_array() || line.size() > std::size_t(lobby_bounds::kMessageLines)))
                f.breaks();
            m.redPhrasesByLine.append(lobby_fields::textsOf(line));
        }
    }
    // The flag is set but never cleared, so one flag can collect faults from several readers; a
    // null pointer is accepted.
    if (f.broken() && broken)
        *broken = true;
    return m;
}
