// The mail room's send queue on the server and the compose panel's actions.
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_room_bar.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

constexpr qint64 kQueueSaveDelayMs = 900;

}  // namespace

void MailRoomState::_queueDirty()
{
    // Every change of the queue comes here: a row that left it takes its remembered
    // request along, so a row queued anew is never judged by it.
    _forgetLeftRows();
    if (!_queueLoaded || !_mounted)
        return;
    _saveTimer = Clock::current().singleShot(kQueueSaveDelayMs, this, [this] { (void)_saveQueueNow(); });
}

MailRoomState::QueueText MailRoomState::_queueText()
{
    if (!_itemsText || _itemsRows != _queue) {
        // The list's text is its rows' texts between brackets, as the writer puts them.
        QHash<const MailQueueValue*, std::string> texts;
        std::string list = "[";
        for (const MailQueueItem& row : std::as_const(_queue)) {
            auto known = _rowTexts.constFind(row.get());
            const std::string text = known != _rowTexts.cend() ? *known : kvjson::dump(draftToJson(*row));
            if (list.size() > 1)
                list += ',';
            list += text;
            texts.insert(row.get(), text);
        }
        list += ']';
        _rowTexts = std::move(texts);
        _itemsRows = _queue;
        _itemsText = std::make_shared<const std::string>(std::move(list));
    }
    return {_itemsText, kvjson::dump(mail_game_core::composeToJson(_body, _composeGameId(), _title, _composeTo()))};
}

Pending<std::monostate> MailRoomState::_saveQueueNow()
{
    if (!_queueLoaded)
        return Pending<std::monostate>::resolved({});
    _saveTimer.cancel();
    auto text = std::make_shared<const QueueText>(_queueText());
    if (_savedPayload && _savedPayload->compose == text->compose
        && (_savedPayload->items == text->items || *_savedPayload->items == *text->items))
        return Pending<std::monostate>::resolved({});
    _savedPayload = text;
    QList<Json> items;
    items.reserve(_queue.size());
    for (const MailQueueItem& row : std::as_const(_queue))
        items.append(draftToJson(*row));
    Promise<std::monostate> done;
    _client->queueSave(_me, items, mail_game_core::composeToJson(_body, _composeGameId(), _title, _composeTo()))
        .onDone(this, [this, done, text](const Outcome<std::optional<qint64>>& saved) {
            if (saved.ok() && saved.value())
                _unansweredSaved();
            // Forgotten, so that the next change or refresh sends it again; a later save
            // that already went out stays remembered.
            if ((!saved.ok() || !saved.value()) && _savedPayload == text)
                _savedPayload.reset();
            done.resolve({});
        });
    return done.pending();
}

void MailRoomState::_saveCompose()
{
    const QString to = _composeTo();
    if (to.isEmpty()) {
        _status = u"一覧で相手のメール・対局を選択してから[保存]してください"_s;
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
