#pragma once

#include "util/json/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

// One event of the chat stream: a line ("chat"), a member who left ("peer_left"), or the
// names a line could not reach ("blocked").
struct ChatEvent {
    QString kind;
    QString name;
    QString text;
    QString scope = QStringLiteral("all");  // "all", or "designate" for chosen members
    bool mine = false;                      // the member's own line
    QStringList leftNames;
    QString uid;
    std::optional<qint64> room;

    bool designated() const { return scope == QLatin1String("designate"); }

    // A "chat" message; its "to" list is not read.
    static ChatEvent fromChat(const Json& message, const std::optional<QString>& ownUid);
    // A "chat_peer_left" message.
    static ChatEvent peerLeft(const Json& message);
    // A "chat_blocked" message; none when "left_names" is there but not a list.
    static std::optional<ChatEvent> blocked(const Json& message);
};
