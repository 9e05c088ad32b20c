#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <functional>

class MailAnticipationClient;
struct MailRefSend;

// What the mail room hands the review screen of a finished correspondence game so that
// the member can load the game's reference diagrams and send new ones: the member's
// colour in the game (1 or 2), the loading of every sending of the game, and the sending
// of diagram nodes with a covering text, which answers how many diagrams the server took.
struct MailRefsLink {
    int color = 0;
    std::function<Pending<QList<MailRefSend>>()> refsOf;
    std::function<Pending<qint64>(const QList<Json>& nodes, const QString& text)> sendRefs;
};

// The link of one game of a client; the client must outlive the link's calls.
MailRefsLink mailRefsLinkFor(MailAnticipationClient& client, qint64 gameId, int colour);
