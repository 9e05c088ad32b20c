#pragma once

#include "localservice/http_side.h"
#include "localservice/mail_games.h"
#include "localservice/mail_inbox.h"
#include "localservice/member_book.h"
#include "util/json/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// How members of the correspondence service come to games:
// - seeks ("/api/mail/seek", "/api/mail/seeks", "/api/mail/seek/cancel"): a member asks
//   for games of the friendly or free kind up to a count under way; a seek of another
//   member of the same kind and board size is met at once (a game between the two, the
//   earlier seeker black, and a mail to each), the rest waits as an open seek;
//   "/api/mail/apply_status" counts the open applications and the games under way, of one
//   kind with "&kind=";
// - designations ("/api/mail/designate/apply", "status", "confirm", "cancel"): an offer
//   of one game to a named member, who accepts it (the same conditions: a game, the
//   applicant black) or sends it back changed, or either side withdraws it;
// - personal contacts ("/api/mail/designate/contacts", "…/add", "…/remove"), each with
//   the rank the member book holds, as the other side of a designation is shown.
// Every path wants the correspondence token of the member who acts.
class MailMatching {
public:
    MailMatching(HttpSide& side, MemberBook& members, MailGames& games, MailInbox& inbox);

private:
    struct Seek {
        qint64 id = 0;
        QString user;
        QString kind;
        int size = 19;
        qint64 applyCount = 0;
        qint64 remaining = 0;
        QString createdAt;
    };
    struct Designation {
        qint64 id = 0;
        QString from;  // whose turn it is not: the applicant, or the one who changed it last
        QString to;    // who must answer
        QString kind;
        Json conds;
        QString createdAt;
    };

    LocalAnswer _applyStatus(const LocalRequest& request) const;
    LocalAnswer _seek(const LocalRequest& request);
    LocalAnswer _seeks(const LocalRequest& request) const;
    LocalAnswer _seekCancel(const LocalRequest& request);
    LocalAnswer _designateApply(const LocalRequest& request);
    LocalAnswer _designateStatus(const LocalRequest& request) const;
    LocalAnswer _designateConfirm(const LocalRequest& request);
    LocalAnswer _designateCancel(const LocalRequest& request);
    LocalAnswer _contacts(const LocalRequest& request) const;
    LocalAnswer _contactChange(const LocalRequest& request, bool add);

    // Games under way of the member, of one kind or (empty) of every kind.
    qint64 _ongoing(const QString& user, const QString& kind) const;
    // A new game between the two, with a mail to each; a designated game passes its
    // agreed conditions.
    qint64 _match(const QString& black, const QString& white, int size, const QString& kind,
                  const Json& terms = Json());

    MemberBook& _members;
    MailGames& _games;
    MailInbox& _inbox;
    QList<Seek> _seekList;
    QList<Designation> _designations;
    QHash<QString, QStringList> _contactLists;
    qint64 _nextSeek = 1;
    qint64 _nextDesignation = 1;
};
