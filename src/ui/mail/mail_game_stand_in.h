#pragma once

#include "net/mail/mail_move_draft.h"
#include "ui/frame/kv_page.h"
#include "ui/mail/mail_game_args.h"

#include <QStringList>

// Stands where the board of a seated correspondence game will open: a plain page that
// lists what the board was handed, in the room's order and without the token. It closes
// with nothing by its back arrow, or with a draft for the room to queue.
class MailGameStandIn : public KvPageOf<MailMoveDraft> {
    Q_OBJECT
public:
    explicit MailGameStandIn(MailGameArgs args, QWidget* parent = nullptr);

    const MailGameArgs& args() const { return _args; }
    // The rows shown, "label：value".
    static QStringList rowsOf(const MailGameArgs& args);

private:
    MailGameArgs _args;
};
