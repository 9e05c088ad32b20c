#pragma once

#include "localservice/http_side.h"
#include "localservice/mail_games.h"
#include "localservice/mail_inbox.h"
#include "localservice/member_book.h"
#include "util/json/json.h"

#include <QHash>
#include <QList>

// The reference diagrams of finished games: "/api/mail/games/<id>/refs". A player posts
// {"color", "nodes", "body"}: at most 20 diagrams of at most 100 moves, each with a well
// formed id; the sending is kept with the game under the next number and delivered to the
// opponent's inbox as a mail with that "refs_no". A GET (?color=<seat>) answers every
// sending of the game, either player's, as {"sends": [{"no", "name", "date", "color",
// "title", "body", "nodes"}]}. Only the players of the game, with their token. Marks are
// kept as sent, unchecked, so a sending may hold points off the board. A game keeps at
// most 100 sendings; a sending beyond them is refused.
class MailRefs {
public:
    static constexpr int kMostSendings = 100;

    MailRefs(HttpSide& side, MemberBook& members, const MailGames& games, MailInbox& inbox);

    // Keeps a sending of the player of `colour` as if posted, without the checks of a
    // post (as an older program may have sent it), and delivers its mail; false for an
    // unknown game or seat.
    bool stage(qint64 gameId, int colour, const Json& nodes, const QString& body = {});

private:
    // Keeps the sending under the next number and delivers its mail to the opponent.
    void _keep(const MailGames::Facts& game, int colour, const Json& nodes, const QString& body);
    // The game and the seat of the request's member, or the refusal.
    struct Seat {
        std::optional<MailGames::Facts> game;
        QString member;
        int colour = 0;
        std::optional<LocalAnswer> refusal;
    };
    Seat _seat(const LocalRequest& request, qint64 colour) const;
    LocalAnswer _send(const LocalRequest& request);
    LocalAnswer _list(const LocalRequest& request) const;

    MemberBook& _members;
    const MailGames& _games;
    MailInbox& _inbox;
    QHash<qint64, QList<Json>> _sends;  // by game, in the order sent
};
