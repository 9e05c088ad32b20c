#pragma once

#include <QList>
#include <QString>

// The rows of a member's mail-room send queue whose last request ended without a readable
// answer, so that a later run, in this room or after leaving it or a restart, checks them
// before sending them again. A JSON list text under "kv_mail_unanswered:" followed by the
// trimmed member name ("_" for a blank name): [{"row": fingerprint, "moves": count}, …],
// oldest first. The queue itself stays on the server in its own format.
//
// Two rooms, or two running copies of the program, may follow rows of the same member:
// each change adds or removes one row's entry on what the store holds at that moment,
// under the store's lock, so that neither drops what the other remembered. A change is
// never lost: when the store cannot take it at once (another copy holds the lock, the
// file does not read for a moment), it waits, is read as made, and is kept through
// leaving; it decides its row's entry alone, and gives way to a newer change of that
// entry by another copy.
namespace desktop_store_3093 {
struct StoreChangeKind;
}

namespace mail_unanswered_store {

// At most this many rows are kept, the oldest going first: as many as the send queue
// holds, so that no row still queued is forgotten.
constexpr qsizetype kMaxRows = 1'000;

struct Row {
    QString row;       // the row's fingerprint (lowercase hex, at most 64 characters)
    qint64 moves = -1;  // the game's move count when the request went out; -1 unknown

    friend bool operator==(const Row&, const Row&) = default;
};

// The stored rows, oldest first: a missing or unreadable value gives none; entries that are
// not such a row are dropped, a repeated fingerprint keeps its latest entry.
QList<Row> load(const QString& member);
// Adds the row, or moves its fingerprint to the newest place with this count, in one change
// of what the store holds. True when made or waiting to be made; false only when it can
// never be: there is no store, or the fingerprint is not one.
bool remember(const QString& member, const Row& row);
// Removes the fingerprint's entry in one change of what the store holds; the key goes with
// its last entry. Answers as `remember`.
bool forget(const QString& member, const QString& fingerprint);

// The kinds of both changes: {"key": store key, "row": fingerprint, "moves": count} and
// {"key": store key, "row": fingerprint}.
const desktop_store_3093::StoreChangeKind& rememberKind();
const desktop_store_3093::StoreChangeKind& forgetKind();

}  // namespace mail_unanswered_store
