#pragma once

#include "net/mail/mail_room_rules.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

class QObject;
struct MailQueueData;

// The send queue as the server holds it, read into rows; and the rows matched by their
// text, so that the room knows which of its rows another room (a second window, or a copy
// of the program elsewhere) has sent, taken back or added meanwhile.

// A row's text as the room writes it, with its hash taken once: a queue holds up to a
// thousand rows of thousands of characters, matched many times.
struct MailRowText {
    QByteArray text;
    size_t hash = 0;

    MailRowText() = default;
    explicit MailRowText(QByteArray written);
    friend bool operator==(const MailRowText& a, const MailRowText& b) { return a.hash == b.hash && a.text == b.text; }
};
inline size_t qHash(const MailRowText& row, size_t = 0)
{
    return row.hash;
}

// How many rows carry each text.
using MailRowCounts = QHash<MailRowText, qsizetype>;

// The server's queue read: each item that is a row (others are left out, as they always
// were), its text, in the server's order; and the compose area.
struct MailStoredQueue {
    MailSendQueue rows;
    QList<MailRowText> texts;
    Json compose;
};

// The room's queue merged with the server's (mergeStoredQueue).
struct MailQueueMerged {
    MailSendQueue rows;
    QList<MailRowText> texts;
    // The rows that stand for the server's rows: of each text, as many as the server holds,
    // from those the room knew there and those that came in.
    MailSendQueue stored;
    qsizetype removed = 0;
    qsizetype added = 0;
};

namespace mail_room_screen {

MailRowText mailRowText(const MailQueueValue& row);
MailRowCounts mailRowCounts(const QList<MailRowText>& texts);

// Read a share a turn: a queue of a thousand long mails is megabytes of text. Fails when
// `context` goes first.
Pending<MailStoredQueue> readStoredQueue(QObject* context, MailQueueData data);

// The room's queue against the server's: per text, the rows the room holds, plus those the
// server holds, less those the room last knew it to hold (never below none). So a row
// another room sent or took back leaves, a row another room added comes in (at the end, in
// the server's order), and a row this room made and has not saved stays. Rows are kept by
// identity; the first of a text leave first. `there` holds the room's rows it knows, or
// may know, the server to hold: only those, and the rows that came in, stand for the
// server's.
MailQueueMerged mergeStoredQueue(const MailSendQueue& room, const QList<MailRowText>& roomTexts,
                                 const MailRowCounts& known, const MailStoredQueue& server,
                                 const QSet<const MailQueueValue*>& there);

}  // namespace mail_room_screen
