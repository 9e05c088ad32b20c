#pragma once

#include "net/mail/mail_ref_send.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <functional>

class MailAnticipationClient;

// What the mail room hands the study of a finished correspondence game: the member's
// colour in it (1 or 2), the loading of every sending of reference diagrams of the game,
// and the sending of diagrams (the nodes and a covering text), which answers how many the
// server took.
struct MailRefsLink {
    int color = 0;
    std::function<Pending<QList<MailRefSend>>()> refsOf;
    std::function<Pending<qint64>(const QList<Json>& nodes, const QString& text)> sendRefs;
};

// The link of one game of a client; the client must outlive the link's calls.
MailRefsLink mailRefsLinkFor(MailAnticipationClient& client, qint64 gameId, int colour);
