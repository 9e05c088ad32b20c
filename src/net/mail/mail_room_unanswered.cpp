// The send queue's rows whose request ended without a readable answer, remembered with
// the game's move count until they are answered or leave the queue, and kept in the local
// store for a later visit or another copy of the program.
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
    Unanswered& u = _unanswered[at];
    u.moves = moves;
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
    // lets go of each row itself.
    if (_sending || (_unanswered.isEmpty() && _storedRows.isEmpty()))
        return;
    QSet<const MailQueueValue*> queued;
    queued.reserve(_queue.size());
    for (const MailQueueItem& row : std::as_const(_queue))
        queued.insert(row.get());
    _storedRows.removeIf([&](const auto& it) { return !queued.contains(it.key()); });
    MailSendQueue left;
    for (const Unanswered& u : std::as_const(_unanswered))
        if (!queued.contains(u.row.get()))
            left << u.row;
    for (const MailQueueItem& row : std::as_const(left))
        _answered(row);
}

void MailRoomState::_keepStoredRows(const MailSendQueue& rows, bool /*wholeQueue*/)
{
    for (const MailQueueItem& row : rows)
        _storedRows.insert(row.get(), row);
    _learnUnanswered();
}

void MailRoomState::_learnUnanswered()
{
    if (_storedRows.isEmpty())
        return;
    QSet<QString> known;
    QSet<const MailQueueValue*> followed;
    for (const Unanswered& u : std::as_const(_unanswered)) {
        known.insert(u.fingerprint);
        followed.insert(u.row.get());
    }
    QList<mail_unanswered_store::Row> stored = mail_unanswered_store::load(_me);
    stored.removeIf([&](const mail_unanswered_store::Row& r) { return known.contains(r.row); });
    if (stored.isEmpty())
        return;
    // Each stored entry goes to one row read from the server that makes its request, in
    // queue order; rows made in this room made their requests here, if any.
    QHash<QString, MailSendQueue> byFingerprint;
    for (const MailQueueItem& row : std::as_const(_queue))
        if (_storedRows.contains(row.get()) && !followed.contains(row.get()))
            byFingerprint[mailRowFingerprint(*row)] << row;
    for (const mail_unanswered_store::Row& r : std::as_const(stored)) {
        const auto rows = byFingerprint.find(r.row);
        if (rows != byFingerprint.end() && !rows->isEmpty())
            _unanswered.append({rows->takeFirst(), r.row, r.moves, false});
    }
}
