#pragma once

#include "localservice/http_side.h"
#include "localservice/mail_games.h"
#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

#include <QHash>
#include <QList>
#include <QString>

// The correspondence boxes of each member, named by the member's name in the service:
// "/api/mail/inbox", "/api/mail/sent" and "/api/mail/trash" (?user=<name>) answer the
// mails of a box, newest first, with the count of unread ones and the profiles of the
// members they name; "/api/mail/finished" the member's finished games. Mails are read
// ("/api/mail/inbox/<id>/read"), moved to the trash ("/api/mail/inbox|sent/<id>/trash")
// and back ("/api/mail/trash/<id>/restore"), and sent ("/api/mail/messages": the
// sender's copy in the sent box, the recipient's on top of the inbox). A game's record
// row follows its moves (recordMoved) and its sent endgame proposals (recordProposed) to
// its end (recordEnded), and the messages attached to a game reach the opponent
// (attached). Every path wants the correspondence token of the member named. Boxes start
// empty; tests and the README's run put mails in.
class MailInbox {
public:
    // One mail as it is delivered; the box adds its id and the time.
    struct Mail {
        QString to;
        QString from;
        QString title;
        QString body;
        qint64 gameId = 0;
        QString kind;
        QString gameStatus;
        bool hasKifu = false;
        bool unread = true;
        bool personal = true;
        qint64 refsNo = 0;
    };

    MailInbox(HttpSide& side, MemberBook& members, const MailGames& games);

    // Puts the mail on top of the inbox of its recipient; its id.
    qint64 deliver(const Mail& mail);
    // Puts the sender's copy of the mail (read) on top of the sender's sent box, as a move
    // sent with its record leaves it; its id.
    qint64 file(const Mail& mail);
    // A game's record row after a move: one row a game, from the member who moved to
    // the member to move, unread on top of the latter's inbox and read on top of the
    // former's sent box; the game's earlier record rows leave both members' boxes.
    void recordMoved(const MailGames::Facts& game);
    // The same for an endgame proposal sent: the record row goes from its sender (colour
    // `by`) to the opponent, who must answer it.
    void recordProposed(const MailGames::Facts& game, int by);
    // The same at the game's end: its last record row tells the result, from the member
    // whose action ended it (colour `by`) to the opponent.
    void recordEnded(const MailGames::Facts& game, int by);
    // A message the player of `colour` attached to the game: a personal mail that names
    // the game, unread on top of the opponent's inbox and read on top of the writer's
    // sent box, beside the game's record row that it goes with.
    void attached(const MailGames::Facts& game, int colour, const QString& title, const QString& body);
    // A plain mail: {"from", "title", "unread", "personal"}.
    void deliver(const QString& user, const QString& from, const QString& title, bool unread, bool personal);
    // Marks every mail of the box read.
    void readAll(const QString& user);
    // The inbox of a member as it stands, newest first; mails to the office ("事務局")
    // wait in the office's own.
    QList<Json> inbox(const QString& user) const;

private:
    struct Boxes {
        QList<Json> inbox;
        QList<Json> sent;
        QList<Json> trash;
    };

    Json _mail(const Mail& mail);
    // The game's record row from `from` to `to` in place of its earlier ones.
    void _record(const MailGames::Facts& game, const QString& from, const QString& to, const QString& title,
                 const QString& body);
    Json _profiles(const QString& user, const QList<Json>& mails) const;
    LocalAnswer _box(const LocalRequest& request, const char* box) const;
    LocalAnswer _finished(const LocalRequest& request) const;
    LocalAnswer _read(const LocalRequest& request);
    LocalAnswer _trash(const LocalRequest& request);
    LocalAnswer _restore(const LocalRequest& request);
    LocalAnswer _send(const LocalRequest& request);

    MemberBook& _members;
    const MailGames& _games;
    QHash<QString, Boxes> _boxes;
    qint64 _nextId = 1;
};
