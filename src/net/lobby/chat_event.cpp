#include "net/lobby/chat_event.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

ChatEvent ChatEvent::fromChat(const Json& message, const std::optional<QString>& ownUid)
{
    const LobbyFields f(message);
    ChatEvent e;
    e.kind = QStringLiteral("chat");
    e.name = f.textOr("name", {});
    e.text = f.textOr("text", {});
    e.uid = f.textOr("uid", {});
    e.scope = f.textOr("scope", QStringLiteral("all"));
    e.mine = f.value("uid") && ownUid && e.uid == *ownUid;
    e.room = f.optionalInteger("room");
    return e;
}

ChatEvent ChatEvent::peerLeft(const Json& message)
{
    const LobbyFields f(message);
    ChatEvent e;
    e.kind = QStringLiteral("peer_left");
    e.name = f.textOr("name", {});
    e.uid = f.textOr("uid", {});
    return e;
}

std::optional<ChatEvent> ChatEvent::blocked(const Json& message)
{
    LobbyFields f(message);
    ChatEvent e;
    e.kind = QStringLiteral("blocked");
    e.leftNames = f.texts("left_names");
    if (f.broken())
        return std::nullopt;
    return e;
}
