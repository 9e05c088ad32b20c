// Remembered requests. One rule, grounded on the row: a request of the send queue that went
// out stays remembered until the server's queue no longer holds its row, that is until a
// save the server took, or a read of the server's whole queue, shows the row gone.
// 1. Its entry reaches the local store (mail_unanswered_store) before the request leaves
//    the program: its own mark, the fingerprint of its action (mailRowFingerprint), the
//    game's record count when it went out (mailRecordCount) and, once one came, its answer,
//    taken or refused (_requestGoes, _writeRequests). A move's, a pass's or a proposal's
//    is written as its request goes; a mail's with those of the next mails the run sends,
//    a slice at a time, so that a run of a thousand mails is not a thousand writes of the
//    store. Answers are written with the next such write, and at the run's end, when the
//    entries written ahead of requests that did not go are spent. A row refused and kept
//    back waits as any other row: its request is spent. What the store holds is all a
//    start after a kill has: a request whose entry is there without an answer, gone or not,
//    is one without an answer.
// 2. An entry judges one row. In the room that sent it: that row while the room holds it,
//    or the copy that takes its place with other lines (_replaceDraft). Otherwise, after a
//    restart, in another room or another copy: one row of the same action that stands for
//    a row of the server's queue (read from it, or saved to it by a save the server took),
//    taken up as that queue is read (_followStored). One entry judges one row and a row is
//    judged by one entry, so entries are counted, never merged by their action: two equal
//    rows queued on purpose each go once. A row a room made and has not saved stands for no
//    row of the server's: no entry but its own judges it.
// 3. While it lives, its row is decided so (_sendNext): a move, a pass or an endgame
//    proposal is checked against the game's state (draftStandsIn); standing, the row leaves
//    as sent; not taken, it goes out anew under the same entry; when the state cannot tell,
//    the member is told and the row held back once. A mail whose request was answered is
//    not sent again: the member is told so and the row leaves. A mail whose request got no
//    answer is told and held back once; the member's next 送信 sends it. Being told belongs
//    to the request, not to the row, and lives in the room's memory only.
// 4. It is spent once its row is gone. After a save the server took: each entry whose row
//    the room no longer holds and that save did not write (_serverTook); a save that finds
//    the server holding the room's rows already counts as one. At a read of the server's
//    whole queue, by any room: of each action, the entries beyond the rows of that action
//    the queue holds, each row judged by one entry (_followStored). A room writes again, at
//    its next read, an entry it follows that another room spent meanwhile: its row, made
//    there and not yet saved, was in no queue the other room could read.
// When the store cannot take an entry at once (another copy holds its lock, its file does
// not read for a moment) the entry waits in memory, read as made, and is written later or
// kept beside the store at leaving; the request goes meanwhile, as holding it back would
// wait on another copy or on a file that may not read again for long: only a kill in that
// moment loses the entry. A store that cannot be written at all leaves the room working
// from its memory alone.
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace mail_room_screen;
using mail_unanswered_store::Answer;

// Every row a full queue holds, and as many a run let go, can be remembered at once.
static_assert(mail_unanswered_store::kMaxRows >= 2 * mail_bounds::kQueueItems);

namespace {

mail_unanswered_store::Row entryOf(const QString& id, const QString& fingerprint, qint64 moves, Answer answer)
{
    return {fingerprint, moves, id, answer};
}

}  // namespace

qsizetype MailRoomState::_requestAt(const MailQueueItem& row) const
{
    const auto it = std::find_if(_requests.cbegin(), _requests.cend(), [&](const Request& r) { return r.row == row; });
    return it == _requests.cend() ? -1 : qsizetype(it - _requests.cbegin());
}

void MailRoomState::_requestGoes(const MailQueueItem& row, qint64 moves, std::span<const MailQueueItem> ahead)
{
    qsizetype at = _requestAt(row);
    if (at >= 0 && !_requests.at(at).went) {
        _requests[at].went = true;
        return;
    }
    if (at < 0) {
        at = _requests.size();
        _requests.append(Request{mail_unanswered_store::newId(), _printOf(row), moves, Answer::none, false, row, true});
    }
    // A new request: no answer yet, and the member has not been told of it.
    Request& r = _requests[at];
    r.moves = moves;
    r.answer = Answer::none;
    r.told = false;
    mail_unanswered_store::Change change;
    change.put << entryOf(r.id, r.fingerprint, r.moves, r.answer);
    // The mails the run sends next, which no request judges yet, are written with it: a
    // thousand mails are not a thousand writes of the store. Killed meanwhile, the program
    // finds them as requests without an answer.
    for (const MailQueueItem& next : ahead) {
        if (change.put.size() >= kMailsWrittenAhead)
            break;
        if (!std::holds_alternative<MailDraft>(*next) || _requestAt(next) >= 0)
            continue;
        _requests.append(Request{mail_unanswered_store::newId(), _printOf(next), -1, Answer::none, false, next, true, false});
        change.put << entryOf(_requests.last().id, _requests.last().fingerprint, -1, Answer::none);
    }
    _writeRequests(std::move(change));
}

void MailRoomState::_requestsNotGone()
{
    QStringList ids;
    for (const Request& r : std::as_const(_requests))
        if (!r.went)
            ids << r.id;
    _dropRequests(ids);
    _unwritten.spent += ids;
}

void MailRoomState::_requestAnswered(const MailQueueItem& row, Answer answer)
{
    const qsizetype at = _requestAt(row);
    if (at < 0)
        return;
    _requests[at].answer = answer;
    _unwritten.answers.append({_requests.at(at).id, answer});
}

void MailRoomState::_requestSpent(const MailQueueItem& row)
{
    const qsizetype at = _requestAt(row);
    if (at >= 0)
        _unwritten.spent << _requests.takeAt(at).id;
}

void MailRoomState::_dropRequests(const QStringList& ids)
{
    if (ids.isEmpty())
        return;
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    _requests.removeIf([&](const Request& r) { return gone.contains(r.id); });
}

void MailRoomState::_writeRequests(mail_unanswered_store::Change change)
{
    // The answers first came before what `change` makes: they are written before it.
    mail_unanswered_store::Change all = std::exchange(_unwritten, {});
    all.put += change.put;
    all.answers += change.answers;
    all.spent += change.spent;
    if (!all.isEmpty())
        mail_unanswered_store::change(_me, all);
}

void MailRoomState::_sweepHeld()
{
    QSet<const MailQueueValue*> held;
    held.reserve(_queue.size() + _queueTail.size());
    for (const MailQueueItem& row : std::as_const(_queue))
        held.insert(row.get());
    for (const MailQueueItem& row : std::as_const(_queueTail))
        held.insert(row.get());
    for (const MailQueueItem& row : _runHeld())
        held.insert(row.get());
    for (Request& r : _requests)
        r.held = held.contains(r.row.get());
    _onServer.removeIf([&](const auto& it) { return !held.contains(it.key()); });
}

bool MailRoomState::_requestsLetGo()
{
    if (_requests.isEmpty())
        return false;
    _sweepHeld();
    return std::any_of(_requests.cbegin(), _requests.cend(), [](const Request& r) { return !r.held; });
}

QString MailRoomState::_printOf(const MailRowText& text, const MailQueueValue& row)
{
    auto it = _prints.constFind(text);
    if (it == _prints.cend())
        it = _prints.insert(text, mailRowFingerprint(row));
    return *it;
}

QString MailRoomState::_printOf(const MailQueueItem& row)
{
    return _printOf(_textsOf({row}).first(), *row);
}

void MailRoomState::_followStored(const MailStoredQueue& server)
{
    _sweepHeld();
    const QList<mail_unanswered_store::Row> stored = mail_unanswered_store::load(_me);
    if (_requests.isEmpty() && stored.isEmpty() && _unwritten.isEmpty()) {
        _prints.clear();
        return;
    }
    // Fingerprints of the texts met now are kept; the rest go.
    QHash<MailRowText, QString> prints;
    const auto printOf = [&](const MailRowText& text, const MailQueueValue& row) {
        const QString print = _printOf(text, row);
        prints.insert(text, print);
        return print;
    };
    // Of each action: the rows the server's queue holds, and those of the room that stand for
    // them, in queue order.
    QHash<QString, qsizetype> serverRows;
    for (qsizetype i = 0; i < server.rows.size(); ++i)
        ++serverRows[printOf(server.texts.at(i), *server.rows.at(i))];
    const MailSendQueue whole = _queue + _queueTail;
    const QList<MailRowText> texts = _textsOf(whole);
    QHash<QString, MailSendQueue> standing;
    for (qsizetype i = 0; i < whole.size(); ++i)
        if (_onServer.contains(whole.at(i).get()))
            standing[printOf(texts.at(i), *whole.at(i))] << whole.at(i);
    _prints = std::move(prints);
    // Rows of the server's the room does not hold: rows it let go whose save has not come.
    QHash<QString, qsizetype> beyond;
    for (auto it = serverRows.cbegin(); it != serverRows.cend(); ++it)
        beyond.insert(it.key(), std::max<qsizetype>(0, it.value() - standing.value(it.key()).size()));
    QSet<const MailQueueValue*> judged;
    for (const Request& r : std::as_const(_requests))
        if (r.held)
            judged.insert(r.row.get());
    // The first row of an action that stands for the server's and no request judges; each
    // found is judged from then on, so the search goes on from there.
    QHash<QString, qsizetype> searched;
    const auto unjudged = [&](const QString& print) -> MailQueueItem {
        const auto rows = standing.constFind(print);
        if (rows == standing.cend())
            return nullptr;
        for (qsizetype& at = searched[print]; at < rows->size(); ++at)
            if (!judged.contains(rows->at(at).get()))
                return rows->at(at);
        return nullptr;
    };

    mail_unanswered_store::Change change;
    // The room's own requests whose rows it let go: each judges first a row the server
    // still holds of those the room let go, else a row of its action that came back (its
    // row with lines remade in another room), else nothing: it is spent.
    for (Request& r : _requests) {
        if (r.held)
            continue;
        if (qsizetype& left = beyond[r.fingerprint]; left > 0) {
            --left;
        } else if (const MailQueueItem row = unjudged(r.fingerprint)) {
            r.row = row;
            r.held = true;
            judged.insert(row.get());
        } else {
            change.spent << r.id;
        }
    }
    _dropRequests(change.spent);
    // Entries of other rooms, and of this room before a restart: each takes up a row of its
    // action that stands for the server's and that no request judges; beyond the rows the
    // server's queue holds of that action, it is spent.
    QSet<QString> followed(_unwritten.spent.cbegin(), _unwritten.spent.cend());
    for (const Request& r : std::as_const(_requests))
        followed.insert(r.id);
    QHash<QString, mail_unanswered_store::Row> byKey;
    for (const mail_unanswered_store::Row& e : stored) {
        byKey.insert(e.key(), e);
        if (followed.contains(e.key()))
            continue;
        if (const MailQueueItem row = unjudged(e.row)) {
            _requests.append(Request{e.key(), e.row, e.moves, e.answer, false, row, true});
            judged.insert(row.get());
            continue;
        }
        if (qsizetype& left = beyond[e.row]; left > 0) {
            --left;
            continue;
        }
        change.spent << e.key();
    }
    // Entries this room follows: another room may have sent the row anew (its count and
    // answer are taken), or spent the entry while its row was in no queue it could read
    // (written again).
    QSet<QString> answering;
    for (const auto& a : std::as_const(_unwritten.answers))
        answering.insert(a.first);
    for (Request& r : _requests) {
        const auto it = byKey.constFind(r.id);
        if (it == byKey.cend()) {
            change.put << entryOf(r.id, r.fingerprint, r.moves, r.answer);
        } else if (!answering.contains(r.id)) {
            r.moves = it->moves;
            r.answer = it->answer;
        }
    }
    _writeRequests(std::move(change));
}

void MailRoomState::_serverTook(const MailSendQueue& written, std::shared_ptr<const MailRowCounts> counts)
{
    _serverHolds(std::move(counts));
    QSet<const MailQueueValue*> wrote;
    wrote.reserve(written.size());
    _onServer.clear();
    for (const MailQueueItem& row : written) {
        wrote.insert(row.get());
        _onServer.insert(row.get(), row);
    }
    _sweepHeld();
    // The server's queue is now what the save wrote: a row the room let go that it did not
    // write is gone.
    mail_unanswered_store::Change change;
    for (const Request& r : std::as_const(_requests))
        if (!r.held && !wrote.contains(r.row.get()))
            change.spent << r.id;
    _dropRequests(change.spent);
    _writeRequests(std::move(change));
}

bool MailRoomState::_replaceDraft(const MailQueueItem& draft, const MailQueueItem& copy)
{
    const qsizetype at = _queue.indexOf(draft);
    if (at < 0)
        return false;
    _queue[at] = copy;
    // Lines are not part of the action: the copy makes the draft's request.
    if (const qsizetype r = _requestAt(draft); r >= 0 && mailRowFingerprint(*draft) == mailRowFingerprint(*copy))
        _requests[r].row = copy;
    return true;
}
