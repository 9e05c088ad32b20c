/*
 * Binds one game's id and colour into two callbacks that forward to the client, so their holder
 * needs to know none of the three.
 */
#include "net/mail/mail_refs_link.h"

#include "net/mail/mail_anticipation_client.h"

MailRefsLink mailRefsLinkFor(MailAnticipationClient& client, qint64 gameId, int colour)
{
    MailRefsLink link;
    link.color = colour;
    link.refsOf = [&client, gameId, colour] { return client.refsOf(gameId, colour); };
    link.sendRefs = [&client, gameId, colour](const QList<Json>& nodes, const QString& text) {
        return client.sendRefs(gameId, colour, nodes, text);
    };
    return link;
}
