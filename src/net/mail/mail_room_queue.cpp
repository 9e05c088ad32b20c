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

Json MailRoomState::_queuePayload() const
{
    return queuePayloadOf(_queue, _composeTo(), _title, _body, _composeGameId());
}

void MailRoomState::_queueDirty()
{
    if (!_queueLoaded || !_mounted)
        return;
    _saveTimer = Clock::current().singleShot(kQueueSaveDelayMs, this, [this] { (void)_saveQueueNow(); });
}

Pending<std::monostate> MailRoomState::_saveQueueNow()
{
    if (!_queueLoaded)
        return Pending<std::monostate>::resolved({});
    _saveTimer.cancel();
    auto payload = std::make_shared<const Json>(_queuePayload());
    if (_savedPayload && mail_game_core::sameQueuePayload(*_savedPayload, *payload))
        return Pending<std::monostate>::resolved({});
    _savedPayload = payload;
    QList<Json> items;
    for (const Json& item : (*payload)["items"])
        items.append(item);
    Promise<std::monostate> done;
    _client->queueSave(_me, items, (*payload)["compose"])
        .onDone(this, [this, done, payload](const Outcome<std::optional<qint64>>& saved) {
            // Forgotten, so that the next change or refresh sends it again; a later save
            // that already went out stays remembered.
            if ((!saved.ok() || !saved.value()) && _savedPayload == payload)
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
