// The send queue against the server's: read again before a run, so that a row another
// room (a second window, or a copy of the program elsewhere) has sent or taken back is
// not sent a second time, and a row it added is not saved away; and the queue's bound,
// beyond which the server's rows wait as the server holds them.
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_queue_data.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_room_texts.h"
#include "util/async/in_turns.h"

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
    // The rows the server may hold for the room: those it knew there, and those of saves
    // whose answer never came.
    QSet<const MailQueueValue*> there;
    for (auto it = _onServer.cbegin(); it != _onServer.cend(); ++it)
        there.insert(it.key());
    for (const SaveWritten& save : std::as_const(_serverMaybe))
        for (const MailQueueItem& row : save.rows)
            there.insert(row.get());
    const MailQueueMerged merged = mergeStoredQueue(whole, _textsOf(whole), *_serverKnownFor(*now), stored, there);
    for (qsizetype i = 0; i < merged.rows.size(); ++i)
        _rowTexts.insert(merged.rows.at(i).get(), merged.texts.at(i));
    QSet<const MailQueueValue*> standing;
    for (const MailQueueItem& row : merged.stored)
        standing.insert(row.get());
    // Two rooms may each have queued a game's proposal.
    _setWholeQueue(oneEndgameRowPerGame(merged.rows, standing));
    _onServer.clear();
    for (const MailQueueItem& row : merged.stored)
        _onServer.insert(row.get(), row);
    _serverHolds(now);
    // What the server holds is not sent back unchanged; the compose area is taken as the
    // room last wrote or read it, as after a load, and as never written when that failed.
    _savedPayload = _queueTextOf(stored.texts, _savedPayload ? _savedPayload->compose : std::string());
    _followStored(stored);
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
    // The rows those saves wrote may be the last held of a thousand long rows.
    for (SaveWritten& save : std::exchange(_serverMaybe, {}))
        releaseInTurns(this, std::move(save.rows), kRowsReleasedATurn);
}

std::shared_ptr<const MailRowCounts> MailRoomState::_serverKnownFor(const MailRowCounts& now) const
{
    if (_serverKnown && *_serverKnown == now)
        return _serverKnown;
    // A save whose answer never came was taken when the server holds just what it wrote.
    for (auto it = _serverMaybe.crbegin(); it != _serverMaybe.crend(); ++it)
        if (*it->counts == now)
            return it->counts;
    auto known = std::make_shared<MailRowCounts>(_serverKnown ? *_serverKnown : MailRowCounts());
    // Another room has saved since. Rows such a save wrote that the server holds were taken
    // with it, most likely: not known, they would come in a second time as that room's.
    for (const SaveWritten& save : _serverMaybe)
        for (auto it = save.counts->cbegin(); it != save.counts->cend(); ++it) {
            const qsizetype held = std::min(it.value(), now.value(it.key()));
            if (held > known->value(it.key()))
                known->insert(it.key(), held);
        }
    return known;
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
