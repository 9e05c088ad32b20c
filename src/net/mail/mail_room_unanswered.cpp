// Remembered requests. A request that got no readable answer may have been taken by the
// service. It is remembered as an entry of _unanswered, and of the local store
// (mail_unanswered_store): the fingerprint of its action (mailRowFingerprint), the game's
// record count when it went out (mailRecordCount), and whether the member was told of it.
// An entry decides one thing: whether that one request stands in the game's record
// (draftStandsIn).
// 1. It judges only the row that made it. In this room: that row, or the row that takes
//    its place in the queue with the same request outstanding (_replaceDraft: the board
//    handing the queued move or pass back with other lines, which change neither the
//    action nor whether its request was answered). In a later visit, another room or
//    another copy: a row read from the server's queue that makes the same action, taken
//    up as that queue is read (_keepStoredRows). A row made anew in a room (_madeRows:
//    saved with 保存, handed back by the board, queued again after 取消) never takes up
//    a stored entry.
// 2. It is spent, here and in the store, once it has decided or can no longer decide: its
//    request was answered, taken or refused (_answered); a check of the game decided its
//    row (standing: the row leaves as sent; not taken: the row goes out anew, and its new
//    request, again without an answer, is remembered afresh, untold); its row left the
//    queue by any other route (_forgetLeftRows: 取消, a refresh, a run, another room that
//    sent or removed it); or a read of the server's whole queue found no row of its action
//    while this room follows none either (_keepStoredRows): the action is in no queue any
//    more, so nothing is left for it to decide.
// 3. While it is live, every save of the queue that the server took writes it to the store
//    again (_unansweredSaved), so that a room that spent it meanwhile, not having seen the
//    row yet, does not leave the row unguarded after a restart.
// 4. "Told" belongs to the request, not to the row: each request without an answer whose
//    check cannot tell is told to the member and held back once (_holdUnsure; a mail,
//    which has no check, is told as its request fails); the member's next 送信 sends it;
//    if that request too gets no answer, the next check that cannot tell tells again.
// A store that cannot be written leaves the room working from its memory alone.
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"
#include "util/store/mail_unanswered_store.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace mail_room_screen;

// Every row the queue can hold can be remembered at once.
static_assert(mail_unanswered_store::kMaxRows >= mail_bounds::kQueueItems);

qsizetype MailRoomState::_unansweredAt(const MailQueueItem& row) const
{
    const auto it = std::find_if(_unanswered.cbegin(), _unanswered.cend(), [&](const Unanswered& u) { return u.row == row; });
    return it == _unanswered.cend() ? -1 : qsizetype(it - _unanswered.cbegin());
}

std::optional<qint64> MailRoomState::_unansweredMoves(const MailQueueItem& row) const
{
    const qsizetype at = _unansweredAt(row);
    return at < 0 ? std::nullopt : std::optional(_unanswered.at(at).moves);
}

void MailRoomState::_rememberUnanswered(const MailQueueItem& row, qint64 moves)
{
    qsizetype at = _unansweredAt(row);
    if (at < 0) {
        at = _unanswered.size();
        _unanswered.append(Unanswered{row, mailRowFingerprint(*row)});
    }
    // A new request: the member has not been told of it yet.
    Unanswered& u = _unanswered[at];
    u.moves = moves;
    u.told = false;
    mail_unanswered_store::remember(_me, {u.fingerprint, moves});
}

void MailRoomState::_answered(const MailQueueItem& row)
{
    const qsizetype at = _unansweredAt(row);
    if (at < 0)
        return;
    const QString fingerprint = _unanswered.takeAt(at).fingerprint;
    // Another queued row that makes the same request keeps the stored entry.
    if (std::none_of(_unanswered.cbegin(), _unanswered.cend(), [&](const Unanswered& u) { return u.fingerprint == fingerprint; }))
        mail_unanswered_store::forget(_me, fingerprint);
}

void MailRoomState::_forgetLeftRows()
{
    // A run holds rows outside the queue for a while (attached mails, rows kept back); it
    // lets go of each row itself. A queue as it was when last gone through has nothing new.
    if (_sending || std::as_const(_queueSeen) == std::as_const(_queue))
        return;
    _queueSeen = _queue;
    QSet<const MailQueueValue*> queued;
    queued.reserve(_queue.size());
    for (const MailQueueItem& row : std::as_const(_queue)) {
        queued.insert(row.get());
        // Every change of the queue comes here at once, before any read of the server's
        // queue could bring the row back: a row no read brought was made here.
        if (!_storedRows.contains(row.get()))
            _madeRows.insert(row.get(), row);
    }
    _storedRows.removeIf([&](const auto& it) { return !queued.contains(it.key()); });
    _madeRows.removeIf([&](const auto& it) { return !queued.contains(it.key()); });
    MailSendQueue left;
    for (const Unanswered& u : std::as_const(_unanswered))
        if (!queued.contains(u.row.get()))
            left << u.row;
    for (const MailQueueItem& row : std::as_const(left))
        _answered(row);
}

bool MailRoomState::_replaceDraft(const MailQueueItem& draft, const MailQueueItem& copy)
{
    const qsizetype at = _queue.indexOf(draft);
    if (at < 0)
        return false;
    _queue[at] = copy;
    // Lines are not part of the action: the copy makes the draft's request, and goes on
    // where the draft came from.
    if (mailRowFingerprint(*draft) != mailRowFingerprint(*copy))
        return true;
    if (const qsizetype u = _unansweredAt(draft); u >= 0)
        _unanswered[u].row = copy;
    if (_storedRows.remove(draft.get()))
        _storedRows.insert(copy.get(), copy);
    if (_madeRows.remove(draft.get()))
        _madeRows.insert(copy.get(), copy);
    return true;
}

void MailRoomState::_keepStoredRows(const MailSendQueue& rows, bool wholeQueue)
{
    for (const MailQueueItem& row : rows)
        if (!_madeRows.contains(row.get()))
            _storedRows.insert(row.get(), row);
    QList<mail_unanswered_store::Row> stored = mail_unanswered_store::load(_me);
    // The entries this room follows are its own, whatever the server's queue holds.
    QSet<QString> known;
    QSet<const MailQueueValue*> followed;
    for (const Unanswered& u : std::as_const(_unanswered)) {
        known.insert(u.fingerprint);
        followed.insert(u.row.get());
    }
    stored.removeIf([&](const mail_unanswered_store::Row& r) { return known.contains(r.row); });
    if (stored.isEmpty())
        return;
    // Each stored entry goes to one row new to this room that makes its action, in queue
    // order. An entry whose action the whole queue holds no row of has nothing to judge.
    QSet<QString> held;
    QHash<QString, MailSendQueue> byFingerprint;
    for (const MailQueueItem& row : rows) {
        const QString fingerprint = mailRowFingerprint(*row);
        held.insert(fingerprint);
        if (_storedRows.contains(row.get()) && !followed.contains(row.get()))
            byFingerprint[fingerprint] << row;
    }
    for (const mail_unanswered_store::Row& r : std::as_const(stored)) {
        const auto taker = byFingerprint.find(r.row);
        if (taker != byFingerprint.end() && !taker->isEmpty())
            _unanswered.append({taker->takeFirst(), r.row, r.moves, false});
        else if (wholeQueue && !held.contains(r.row))
            mail_unanswered_store::forget(_me, r.row);
    }
}

void MailRoomState::_unansweredSaved()
{
    if (_unanswered.isEmpty())
        return;
    QHash<QString, qint64> stored;
    for (const mail_unanswered_store::Row& r : mail_unanswered_store::load(_me))
        stored.insert(r.row, r.moves);
    // Two rows of one action share the store's one entry: the first one's is written.
    QSet<QString> written;
    for (const Unanswered& u : std::as_const(_unanswered)) {
        if (written.contains(u.fingerprint))
            continue;
        written.insert(u.fingerprint);
        const auto it = stored.constFind(u.fingerprint);
        if (it == stored.cend() || *it != u.moves)
            mail_unanswered_store::remember(_me, {u.fingerprint, u.moves});
    }
}
