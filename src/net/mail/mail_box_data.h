#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// One mail of a correspondence box, as far as the lobby's inbox poll reads it.
struct MailMessage {
    QString from;           // the sender's name
    bool unread = false;    // not read yet
    bool personal = false;  // written by a member (or the office), not a game notice

    // Lenient: a missing or unreadable entry takes its default.
    static MailMessage fromJson(const Json& map);
};

// One box of the correspondence service: its mails in the server's order and the count of
// unread ones that the server gives.
struct MailBoxData {
    QList<MailMessage> messages;
    qint64 unread = 0;

    // None when "messages" is present but not a list, or holds more mails than a box
    // does; entries that are not objects are passed over.
    static std::optional<MailBoxData> fromJson(const Json& map);
};
