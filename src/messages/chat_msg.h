#pragma once

#include <QString>

// The chat panel's notices about members who left.
class ChatMsg {
public:
    ChatMsg() = delete;

    // A member the chat spoke with has left the room.
    static QString peerLeftNotice(const QString& name);
    // A designated line could not reach a partner who left.
    static QString designatedLeft(const QString& name);
};
