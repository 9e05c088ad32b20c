#pragma once

#include "localservice/http_side.h"
#include "localservice/mail_games.h"
#include "localservice/member_book.h"
#include "util/json/json.h"

#include <QHash>
#include <QString>

// The mail room's send queue, kept per member as it was sent: "/api/mail/queue"
// (?user=<name>) answers {"items", "compose", "rev"}, and a POST of {"user", "items" (a
// list of objects), "compose" (an object)} stores both verbatim under the next revision.
// "/api/mail/pending_sends" lists the games whose confirmed endgame proposal waits to be
// sent by the member.
class MailQueue {
public:
    MailQueue(HttpSide& side, MemberBook& members, const MailGames& games);

    // The stored queue document of a member, {} before the first save.
    Json stored(const QString& user) const { return _queues.value(user, Json::object()); }

private:
    LocalAnswer _load(const LocalRequest& request) const;
    LocalAnswer _save(const LocalRequest& request);
    LocalAnswer _pending(const LocalRequest& request) const;

    MemberBook& _members;
    const MailGames& _games;
    QHash<QString, Json> _queues;
    qint64 _rev = 0;
};
