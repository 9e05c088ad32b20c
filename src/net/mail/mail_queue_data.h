#pragma once

#include "util/json/json.h"

#include <QList>
#include <QString>

#include <optional>

// The send queue the mail room keeps on the server: its rows (mails, moves, passes and
// endgame proposals, as the room wrote them) and its unsent compose area. Every row is
// kept, also beyond the rows a queue holds: the room shows those within its bound and
// writes the rest back, so a longer queue is never lost.
struct MailQueueData {
    QList<Json> items;
    Json compose = Json::object();

    // None when "items" is no list, "compose" no object, or "rev" no number. The items are
    // taken out of `map`, which may be megabytes.
    static std::optional<MailQueueData> fromJson(Json map);
};

// A game in which the member's confirmed endgame proposal waits to be sent from the room.
struct MailEgPending {
    qint64 gameId = 0;
    int color = 0;
    QString opponent;

    // None when a number is no number, or "opponent" or "kind" no text.
    static std::optional<MailEgPending> fromJson(const Json& map);
    // The reply's "pending": empty when absent; none unless a list of readable entries.
    static std::optional<QList<MailEgPending>> listOf(const Json& reply);
};
