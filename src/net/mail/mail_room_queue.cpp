// The mail room's send queue on the server and the compose panel's actions.
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_room_bar.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_room_texts.h"
#include "net/mail/mail_send_queue.h"
#include "util/async/in_turns.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

constexpr qint64 kQueueSaveDelayMs = 900;
// Saves whose answer never came, kept to be matched with what the server holds.
constexpr qsizetype kUnsureSaves = 16;
// The text of a save written in one turn.
constexpr qsizetype kSaveShareBytes = 256 * 1024;

}  // namespace

void MailRoomState::_queueDirty()
{
    // A run holds rows aside while it goes (the mails it attaches, the rows it keeps back):
    // a save then would leave them out. The run saves at its end.
    if (!_queueLoaded || !_mounted || _sending)
        return;
    if (_refillFromTail())
        _update();
    _saveTimer = Clock::current().singleShot(kQueueSaveDelayMs, this, [this] { (void)_saveQueueNow(); });
}

MailRoomState::QueueText MailRoomState::_queueText()
{
    const auto same = [this] {
        if (_itemsRows.size() != _queue.size() + _queueTail.size())
            return false;
        return std::equal(_queue.cbegin(), _queue.cend(), _itemsRows.cbegin())
               && std::equal(_queueTail.cbegin(), _queueTail.cend(), _itemsRows.cbegin() + _queue.size());
    };
    if (!_itemsTexts || !same()) {
        // The rows of the queue, then those beyond its bound: the server keeps them all.
        const MailSendQueue rows = _queue + _queueTail;
        QList<MailRowText> texts = _textsOf(rows);
        // Only the texts of rows still held are kept.
        QHash<const MailQueueValue*, MailRowText> kept;
        kept.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            kept.insert(rows.at(i).get(), texts.at(i));
        // What the texts were made of is let go a share a turn: a thousand long rows.
        releaseInTurns(this, std::exchange(_itemsRows, rows), kRowsReleasedATurn);
        _rowTexts = std::move(kept);
        _itemsTexts = std::make_shared<const QList<MailRowText>>(std::move(texts));
    }
    return {_itemsTexts, kvjson::dump(mail_game_core::composeToJson(_body, _composeGameId(), _title, _composeTo()))};
}

std::shared_ptr<const MailRoomState::QueueText> MailRoomState::_queueTextOf(QList<MailRowText> items,
                                                                             std::string compose)
{
    return std::make_shared<const QueueText>(
        QueueText{std::make_shared<const QList<MailRowText>>(std::move(items)), std::move(compose)});
}

Pending<std::monostate> MailRoomState::_saveQueueNow()
{
    if (!_queueLoaded)
        return Pending<std::monostate>::resolved({});
    _saveTimer.cancel();
    // One save at a time: the next starts from what the last one left. Those asked for
    // meanwhile are one save, made once: each its own would send again a save refused.
    if (_saveUnderWay) {
        if (!_saveNext) {
            _saveNext = Promise<std::monostate>();
            _afterSaves([this] {
                const Promise<std::monostate> next = *std::exchange(_saveNext, std::nullopt);
                _saveQueueNow().onDone(this, [next](const Outcome<std::monostate>&) { next.resolve({}); });
            });
        }
        return _saveNext->pending();
    }
    // Unchanged, nothing goes; unless a row left whose request is remembered while the room
    // holds a row of the same text, made anew: the server's row is then claimed for it.
    if (_savedPayload && *_savedPayload == _queueText() && !_requestsLetGo())
        return Pending<std::monostate>::resolved({});
    _saveUnderWay = true;
    _savesIdle = Promise<std::monostate>();
    Promise<std::monostate> done;
    const auto finished = [this, done] {
        _saveUnderWay = false;
        _savesIdle.resolve({});
        done.resolve({});
    };
    // The save writes the whole queue: the server's is read first, so that rows another
    // room saved since this one last read it are kept, and rows it sent are not brought
    // back. Unread, nothing is written; the next change or refresh tries again.
    _readAndMerge().onDone(this, [this, finished](const Outcome<std::monostate>& read) {
        if (!read.ok()) {
            _savedPayload.reset();
            return finished();
        }
        auto text = std::make_shared<const QueueText>(_queueText());
        if (_savedPayload && *_savedPayload == *text) {
            // The server holds just the room's rows, by their texts: they are the rows it
            // holds, and rows the room let go are gone.
            _serverTook(_itemsRows, std::make_shared<const MailRowCounts>(mailRowCounts(*text->items)));
            return finished();
        }
        _savedPayload = text;
        // Until its answer comes, the server holds this or what it held before.
        const SaveWritten written{std::make_shared<const MailRowCounts>(mailRowCounts(*text->items)), _itemsRows};
        _serverMaybe << written;
        if (_serverMaybe.size() > kUnsureSaves)
            _serverMaybe.removeFirst();
        _saveBodyOf(text).onDone(this, [this, finished, text, written](const Outcome<QByteArray>& body) {
            if (!body.ok())
                return finished();
            _client->queueSaveBody(body.value())
                .onDone(this, [this, finished, text, written](const Outcome<std::optional<qint64>>& saved) {
                    if (saved.ok() && saved.value()) {
                        _serverTook(written.rows, written.counts);
                    } else if (_savedPayload == text) {
                        // Forgotten, so that the next change or refresh sends it again.
                        _savedPayload.reset();
                    }
                    finished();
                });
        });
    });
    return done.pending();
}

Pending<QByteArray> MailRoomState::_saveBodyOf(std::shared_ptr<const QueueText> text)
{
    struct Writing {
        std::shared_ptr<const QueueText> text;
        QByteArray body;
        QByteArray tail;
        qsizetype next = 0;
        Promise<QByteArray> done;
    };
    auto w = std::make_shared<Writing>();
    w->text = std::move(text);
    const QByteArray head = MailAnticipationClient::queueSaveHead(_me);
    w->tail = MailAnticipationClient::queueSaveTail(QByteArray::fromStdString(w->text->compose));
    qsizetype size = head.size() + 2 + w->tail.size();
    for (const MailRowText& row : *w->text->items)
        size += row.text.size() + 1;
    // Room for all of it at once: the system gives the memory only as it is written.
    w->body.reserve(size);
    w->body += head;
    w->body += '[';
    const Pending<QByteArray> written = w->done.pending();
    // The list's text is its rows' texts between brackets, as the writer puts them.
    inTurns(this, [w] {
        const QList<MailRowText>& rows = *w->text->items;
        for (qsizetype bytes = 0; w->next < rows.size() && bytes < kSaveShareBytes; ++w->next) {
            if (w->next > 0)
                w->body += ',';
            w->body += rows.at(w->next).text;
            bytes += rows.at(w->next).text.size();
        }
        if (w->next < rows.size())
            return false;
        w->body += ']';
        w->body += w->tail;
        w->done.resolve(std::move(w->body));
        return true;
    });
    return written;
}

void MailRoomState::_saveCompose()
{
    const QString to = _composeTo();
    if (to.isEmpty()) {
        _status = u"一覧で相手のメール・対局を選択してから[保存]してください"_s;
        _update();
        return;
    }
    // What was typed stays in the fields.
    if (_queueFull()) {
        _status = mailQueueFullText();
        _update();
        return;
    }
    _queue << queueItem(MailDraft{to, _title, _body, _composeGameId()});
    _title.clear();
    _body.clear();
    _status = u"メールを保存しました（[送信]ボタンで送信されます）"_s;
    _update();
    _queueDirty();
}

bool MailRoomState::_queueFull() const
{
    return _queue.size() >= mail_bounds::kQueueItems;
}

MailQueueItem MailRoomState::_queueDraft(const MailMoveDraft& draft)
{
    const auto sameProposal = [&draft](const MailQueueItem& item) {
        const auto* move = std::get_if<MailMoveDraft>(item.get());
        return draft.endgame && move && move->endgame && move->gameId == draft.gameId;
    };
    if (_queueFull() && std::none_of(_queue.cbegin(), _queue.cend(), sameProposal))
        return nullptr;
    // A proposal takes the place of the game's earlier one, wherever that waited.
    _queue.removeIf(sameProposal);
    _queueTail.removeIf(sameProposal);
    const MailQueueItem row = queueItem(draft);
    _queue.append(row);
    return row;
}

void MailRoomState::_eraseCompose()
{
    _title.clear();
    _body.clear();
    _update();
    _queueDirty();
}

void MailRoomState::_takeBack()
{
    const MailQueueItem item = _curDraft();
    // An endgame proposal is withdrawn only through the game's negotiation.
    if (!item || (std::holds_alternative<MailMoveDraft>(*item) && std::get<MailMoveDraft>(*item).endgame))
        return;
    _queue.removeOne(item);
    _selDraft = nullptr;
    _update();
    _queueDirty();
}

void MailRoomState::_insertToBody(const QString& phrase)
{
    _body = mailAppendText(_body, phrase);
    _update();
    _queueDirty();
}
