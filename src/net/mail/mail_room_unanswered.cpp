// The send queue's rows whose request ended without a readable answer, remembered with
// the game's move count in the local store until they are answered or leave the queue.
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"

using namespace mail_room_screen;

std::optional<qint64> MailRoomState::_unansweredMoves(const MailQueueValue& row) const
{
    const QString fingerprint = mailRowFingerprint(row);
    for (const mail_unanswered_store::Row& r : _unanswered)
        if (r.row == fingerprint)
            return r.moves;
    return std::nullopt;
}

void MailRoomState::_rememberUnanswered(const MailQueueValue& row, qint64 moves)
{
    const QString fingerprint = mailRowFingerprint(row);
    _unanswered.removeIf([&](const mail_unanswered_store::Row& r) { return r.row == fingerprint; });
    _unanswered.append({fingerprint, moves});
    mail_unanswered_store::save(_me, _unanswered);
}

void MailRoomState::_answered(const MailQueueValue& row)
{
    const QString fingerprint = mailRowFingerprint(row);
    _unansweredTold.remove(fingerprint);
    if (_unanswered.removeIf([&](const mail_unanswered_store::Row& r) { return r.row == fingerprint; }) > 0)
        mail_unanswered_store::save(_me, _unanswered);
}

void MailRoomState::_pruneUnanswered()
{
    // A queue the server has not handed over yet says nothing of the rows it holds.
    if (!_queueLoaded || _unanswered.isEmpty())
        return;
    QSet<QString> queued;
    for (const MailQueueItem& item : std::as_const(_queue))
        queued.insert(mailRowFingerprint(*item));
    _unansweredTold.intersect(queued);
    if (_unanswered.removeIf([&](const mail_unanswered_store::Row& r) { return !queued.contains(r.row); }) > 0)
        mail_unanswered_store::save(_me, _unanswered);
}
