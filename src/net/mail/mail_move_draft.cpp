/*
 * Names a queued draft's kind, testing the endgame flag before pass.
 */
#include "net/mail/mail_move_draft.h"

QString MailMoveDraft::kind() const
{
    if (endgame)
        return QStringLiteral("endgame");
    return pass ? QStringLiteral("pass") : QStringLiteral("move");
}
