#pragma once

#include "net/mail/mail_move_draft.h"

#include <QString>

#include <optional>

class MailAnticipationClient;

// What the mail room hands the game board of a seated correspondence game, in the
// room's order. The token is the login's and is never shown.
struct MailGameArgs {
    MailAnticipationClient* client = nullptr;  // borrowed from the room
    qint64 gameId = 0;
    int colour = 1;  // 1 black, 2 white
    QString myName;
    QString opponentName;
    bool kids = false;
    QString roomKind;  // the mail kind of the room the game belongs to
    QString notice;    // shown once when the board opens; empty for none
    // A queued move reopened from the room; its anticipation lines are remade.
    std::optional<MailMoveDraft> draft;
    QString token;
};
