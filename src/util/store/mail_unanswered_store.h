#pragma once

#include <QList>
#include <QString>

// The rows of a member's mail-room send queue whose last request ended without a readable
// answer, so that a later run, in this room or after leaving it or a restart, checks them
// before sending them again. A JSON list text under "kv_mail_unanswered:" followed by the
// trimmed member name ("_" for a blank name): [{"row": fingerprint, "moves": count}, …],
// oldest first. The queue itself stays on the server in its own format.
namespace mail_unanswered_store {

// At most this many rows are kept; the oldest go first. A run stops at the first row
// without an answer, so a member reaches this only by giving up on rows.
constexpr qsizetype kMaxRows = 64;

struct Row {
    QString row;       // the row's fingerprint (lowercase hex, at most 64 characters)
    qint64 moves = -1;  // the game's move count when the request went out; -1 unknown

    friend bool operator==(const Row&, const Row&) = default;
};

// The stored rows, oldest first: a missing or unreadable value gives none; entries that are
// not such a row are dropped, a repeated fingerprint keeps its latest entry.
QList<Row> load(const QString& member);
// Stores the newest kMaxRows of `rows` in one change, or removes the key when there are none.
void save(const QString& member, const QList<Row>& rows);

}  // namespace mail_unanswered_store
