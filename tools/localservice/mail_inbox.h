#pragma once

#include "localservice/http_side.h"
#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

#include <QHash>
#include <QList>
#include <QString>

// The correspondence inboxes: "/api/mail/inbox?user=<name>" with a correspondence token
// answers the mails put into that member's box, newest first, with the count of unread
// ones. Boxes start empty; tests and the README's run put mails in.
class MailInbox {
public:
    MailInbox(HttpSide& side, MemberBook& members);

    // A mail in the box of `user` (the member's name in the correspondence service), on
    // top: {"from", "title", "unread", "personal"}.
    void deliver(const QString& user, const QString& from, const QString& title, bool unread, bool personal);
    // Marks every mail of the box read.
    void readAll(const QString& user);

private:
    LocalAnswer _inbox(const LocalRequest& request) const;

    MemberBook& _members;
    QHash<QString, QList<Json>> _boxes;
    qint64 _nextId = 1;
};
