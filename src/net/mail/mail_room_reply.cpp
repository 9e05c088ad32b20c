/*
 * Fills the compose fields from the selected message, replacing what was typed there, and then
 * asks for a queue save, since the saved text includes the compose fields. Without a usable
 * selection the fields stay untouched.
 */
#include "net/api/server_addresses.h"
#include "net/mail/mail_room_open.h"
#include "net/mail/mail_room_state.h"

void MailRoomState::_reply()
{
    const MailMessage* message = _selected();
    if (!message || _box == MailBoxKind::sent) {
        _status = QStringLiteral("返信するメールを受信箱で選択してください");
        _update();
        return;
    }
    _title = mail_room_screen::replyTitle(message->title);
    _body = mail_room_screen::buildReplyBody(message->body);
    _status = mail_room_screen::replyNotice(message->from, server_addresses::supportMail());
    _update();
    _queueDirty();
}
