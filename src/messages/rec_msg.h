#pragma once

#include "util/json/json_fwd.h"

#include <QString>

// The sentences of the recorder's board. A side is 1 for black and 2 for white; any
// other value reads as white.
class RecMsg {
public:
    RecMsg() = delete;

    // The colour word of a side: 黒 or 白.
    static QString sideWord(int side);
    // The last move was `side`'s pass.
    static QString passText(int side);
    // `side` is to move.
    static QString turnText(int side);
    // The finished game's line: the result map's words, recorded.
    static QString finished(const Json& result);
    // The result that waits for the recorder's confirmation.
    static QString pendingResult(const Json& result);
    // The label of a side's consideration plus button.
    static QString btnConsiderPlusOf(int side);
    // The question before a pause counts as a mistake; `pauseTime` is the pause's length
    // as the side rows word a time (rec_logic_324::recClockText).
    static QString unpauseConfirmText(const QString& pauseTime);
};
