#pragma once

#include "net/mail/mail_lines.h"

#include <QString>

#include <optional>

// One queued correspondence move, pass or endgame proposal, as the game board hands it
// back to the mail room and the mail room keeps it in its send queue. A value: a row with
// other lines is a new row. Pass and endgame are never both set; an endgame row has
// x = y = -1, seconds 0 and no lines; a pass row has x = y = -1.
struct MailMoveDraft {
    qint64 gameId = 0;
    int color = 0;  // the member's colour in the game: 1 black, 2 white
    int x = -1;
    int y = -1;
    int seconds = 0;  // think seconds reported with the move or pass
    bool pass = false;
    bool endgame = false;
    std::optional<MailLines> anticipation;  // none when there are no lines, never empty
    QString opponent;                       // the addressee of the move

    // "endgame" when the endgame flag is set (it wins over the pass flag), else "pass"
    // or "move".
    QString kind() const;

    friend bool operator==(const MailMoveDraft&, const MailMoveDraft&) = default;
};
