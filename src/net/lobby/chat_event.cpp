/*
 * Turns three kinds of lobby message into ChatEvent records for one signal, setting `kind` so that
 * a listener can tell them apart.
 */
#include "net/lobby/chat_event.h"

#include "net/lobby/lobby_bounds.h"
#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"
#include "util/text/code_points.h"
#include "util/text/text_bounds.h"

ChatEvent ChatEvent::fromChat(const Json& message, const std::optional<QString>& ownUid)
{
    const LobbyFields f(message);
    ChatEvent e;
    e.kind = QStringLiteral("chat");
    e.name = code_points::cut(f.textOr("name", {}), text_bounds::kNameChars);
    e.text = code_points::cut(f.textOr("text", {}), text_bounds::kChatLineChars);
    e.uid = f.textOr("uid", {});
    e.scope = f.textOr("scope", QStringLiteral("all"));
    // Needs a sent "uid" as well as a known own uid, since a missing one reads as empty text and
    // would match an empty own uid.
    e.mine = f.value("uid") && ownUid && e.uid == *ownUid;
    e.room = f.optionalInteger("room");
    return e;
}

ChatEvent ChatEvent::peerLeft(const Json& message)
{
    const LobbyFields f(message);
    ChatEvent e;
    e.kind = QStringLiteral("peer_left");
    e.name = code_points::cut(f.textOr("name", {}), text_bounds::kNameChars);
    e.uid = f.textOr("uid", {});
    return e;
}

std::optional<ChatEvent> ChatEvent::blocked(const Json& message)
{
    LobbyFields f(message);
    ChatEvent e;
    e.kind = QStringLiteral("blocked");
    e.leftNames = f.texts("left_names", lobby_bounds::kLeftNames);
    // Tested after the list is read, since that read is what can mark the fields broken.
    if (f.broken())
        return std::nullopt;
    return e;
}
