#pragma once

#include <QString>

// The positions of a study as the study screen names them.
namespace review_screen {

// The key of a position: "R:<n>" after n moves of the real game (theme "R"), else the id
// of the reference line, whose position is the one at its end.
QString ktPosKey(const QString& theme, qint64 n);

// The note shown when the screen moves to the newest position of the real game, n moves
// long: that none has come yet, the final one after the game, else the newest.
QString ktRefreshNote(qint64 n, bool afterTheGame);

}  // namespace review_screen
