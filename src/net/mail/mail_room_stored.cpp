// The send queue against the server's: read again before a run, so that a row another
// room (a second window, or a copy of the program elsewhere) has sent or taken back is
// not sent a second time, and a row it added is not saved away; and the queue's bound,
// beyond which the server's rows wait as the server holds them.
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_queue_data.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_room_texts.h"

#include <QSet>

using namespace mail_room_screen;

Pending<std::monostate> MailRoomState::_readServerQueue()
{
    Promise<std::monostate> done;
    // A save under way may or may not be in the answer: it is waited for. One still due is
    // made by the run at its end.
    _saveTimer.cancel();
    _afterSaves([this, done] {
        _readAndMerge().onDone(this, [done](const Outcome<std::monostate>& read) { done.complete(read); });
    });
    return done.pending();
}

Pending<std::monostate> MailRoomState::_readAndMerge()
{
    Promise<std::monostate> done;
    _client->queueRead(_me).onDone(this, [this, done](const Outcome<MailQueueData>& answer) {
        if (!answer.ok())
            return done.reject(answer.failure());
        readStoredQueue(this, answer.value()).onDone(this, [this, done](const Outcome<MailStoredQueue>& read) {
            if (!read.ok())
                return done.reject(read.failure());
            // Never read before, the answer is the room's load.
            if (_queueLoaded)
                _mergeStored(read.value());
            else
                _applyQueue(read.value());
            done.resolve({});
        });
    });
    return done.pending();
}

void MailRoomState::_mergeStored(const MailStoredQueue& stored)
{
    const auto now = std::make_shared<const MailRowCounts>(mailRowCounts(stored.texts));
    const MailSendQueue whole = _queue + _queueTail;
    const MailQueueMerged merged = mergeStoredQueue(whole, _textsOf(whole), *_serverKnownFor(*now), stored);
    for (qsizetype i = 0; i < merged.rows.size(); ++i)
        _rowTexts.insert(merged.rows.at(i).get(), merged.texts.at(i));
    _setWholeQueue(merged.rows);
    _serverHolds(now);
    // What the server holds is not sent back unchanged; the compose area is taken as the
    // room last wrote or read it, as after a load, and as never written when that failed.
    _savedPayload = _queueTextOf(stored.texts, _savedPayload ? _savedPayload->compose : std::string());
    QSet<const MailQueueValue*> shown;
    shown.reserve(_queue.size());
    for (const MailQueueItem& row : std::as_const(_queue))
        shown.insert(row.get());
    MailSendQueue held;
    for (const MailQueueItem& row : merged.stored)
        if (shown.contains(row.get()))
            held << row;
    _keepStoredRows(held, held.size() == merged.stored.size());
    // Rows that left take their remembered requests along.
    if (merged.removed > 0)
        _forgetLeftRows();
    _tellStored(merged.removed, merged.added);
    _update();
}

void MailRoomState::_setWholeQueue(const MailSendQueue& rows)
{
    _queue = rows.first(std::min(rows.size(), mail_bounds::kQueueItems));
    _queueTail = rows.mid(_queue.size());
}

bool MailRoomState::_refillFromTail()
{
    if (_queueTail.isEmpty() || _queueFull())
        return false;
    const qsizetype room = mail_bounds::kQueueItems - _queue.size();
    const MailSendQueue coming = _queueTail.first(std::min(room, _queueTail.size()));
    _queueTail.remove(0, coming.size());
    _queue += coming;
    _keepStoredRows(coming, false);
    return true;
}

QList<MailRowText> MailRoomState::_textsOf(const MailSendQueue& rows)
{
    QList<MailRowText> texts;
    texts.reserve(rows.size());
    for (const MailQueueItem& row : rows) {
        auto known = _rowTexts.constFind(row.get());
        if (known == _rowTexts.cend())
            known = _rowTexts.insert(row.get(), mailRowText(*row));
        texts << *known;
    }
    return texts;
}

void MailRoomState::_serverHolds(std::shared_ptr<const MailRowCounts> rows)
{
    _serverKnown = std::move(rows);
    _serverMaybe.clear();
}

std::shared_ptr<const MailRowCounts> MailRoomState::_serverKnownFor(const MailRowCounts& now) const
{
    if (_serverKnown && *_serverKnown == now)
        return _serverKnown;
    // A save whose answer never came was taken when the server holds just what it wrote.
    for (auto it = _serverMaybe.crbegin(); it != _serverMaybe.crend(); ++it)
        if (**it == now)
            return *it;
    return _serverKnown ? _serverKnown : std::make_shared<const MailRowCounts>();
}

void MailRoomState::_afterSaves(std::function<void()> next)
{
    if (!_saveUnderWay)
        return next();
    _savesIdle.pending().onDone(this, [this, next = std::move(next)](const Outcome<std::monostate>&) {
        _afterSaves(next);
    });
}

void MailRoomState::_tellStored(qsizetype removed, qsizetype added)
{
    QString word;
    if (removed > 0)
        word += mailQueueLeftNotice(removed);
    if (added > 0)
        word += mailQueueAddedNotice(added);
    if (!_queueTail.isEmpty())
        word += mailQueueCutNotice(_queue.size(), _queue.size() + _queueTail.size());
    if (!word.isEmpty())
        _status = word;
}
