#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The requests of a member's mail-room send queue that went out, each kept until the
// server's queue no longer holds its row, so that a later run, in this room or another,
// after leaving it, a restart or a kill, does not send that row again. A JSON list text
// under "kv_mail_unanswered:" followed by the trimmed member name ("_" for a blank name),
// oldest first: [{"row": fingerprint, "moves": count, "id": mark, "answer": "taken" or
// "refused"}, …]. "id" names one request; an entry without it, as earlier copies of the
// program wrote them, is named by its fingerprint and takes no answer. "answer" is left
// out while none came. The queue itself stays on the server in its own format.
//
// Two rooms, or two running copies of the program, change the entries of the same member:
// each change is made on what the store holds at that moment, under the store's lock, so
// that neither drops what the other wrote. A change is never lost: when the store cannot
// take it at once (another copy holds the lock, the file does not read for a moment), it
// waits, is read as made, and is kept through leaving.
namespace desktop_store_3093 {
struct StoreChangeKind;
}

namespace mail_unanswered_store {

// At most this many entries are kept, the oldest going first: the rows of a full queue,
// and as many rows a run let go whose closing save the server has not taken yet.
constexpr qsizetype kMaxRows = 2'000;

enum class Answer { none, taken, refused };

struct Row {
    QString row;        // the row's fingerprint (lowercase hex, at most 64 characters)
    qint64 moves = -1;  // the game's move count when the request went out; -1 unknown
    QString id = {};    // the request's mark (lowercase hex); empty for an entry named by `row`
    Answer answer = Answer::none;

    // What names the entry: its mark, else its fingerprint.
    QString key() const { return id.isEmpty() ? row : id; }
    friend bool operator==(const Row&, const Row&) = default;
};

// One change of a member's entries, made at once on what the store holds: `put` added, each
// in place of the entry of the same name; `answers` given to the entries of those names
// still held (never to an entry named by its fingerprint); the entries named in `spent`
// removed.
struct Change {
    QList<Row> put;
    QList<std::pair<QString, Answer>> answers;
    QStringList spent;

    bool isEmpty() const { return put.isEmpty() && answers.isEmpty() && spent.isEmpty(); }
};

// The stored entries, oldest first: a missing or unreadable value gives none; entries that
// are not such an entry are dropped, a repeated name keeps its latest entry.
QList<Row> load(const QString& member);
// True when made or waiting to be made; false when it can never be: there is no store, or
// a fingerprint or a mark is not one.
bool change(const QString& member, const Change& change);
// A mark no other request of any room or copy carries.
QString newId();

// The kinds of the changes: {"key": store key, "put": [entries], "answers": [{"id",
// "answer"}], "spent": [names]}. Earlier versions of the program changed one entry at a
// time, and a copy of one may have kept such changes beside the store: one entry put,
// {"key"} and the entry's own members, or spent, {"key", "row": its name}; each gives way
// where another copy changed that entry since it was made.
const desktop_store_3093::StoreChangeKind& changeKind();
const desktop_store_3093::StoreChangeKind& rememberKind();
const desktop_store_3093::StoreChangeKind& forgetKind();

}  // namespace mail_unanswered_store
