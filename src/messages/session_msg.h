#pragma once

#include <QString>

// The notices of a game session and the texts of a relay game's clock.
class SessionMsg {
public:
    SessionMsg() = delete;

    // The finished game was saved in the download folder.
    static QString autoSaved();
    // The member's own time ran out and the session told the server.
    static QString timeoutReported();
    // The game is over or gone; the member goes back to the room.
    static QString gameGone();
    // The server sent more moves than a game holds (`bound`): the record keeps the first.
    static QString movesBeyondBound(qsizetype bound);

    // A relay game: the recorder is checking the result.
    static QString relayChecking();
    // A relay game before its start, with a recorder at the venue and without one.
    static QString relayPregameRecorded();
    static QString relayPregame();
    // A relay game in a break.
    static QString relayPaused();
    // A relay player's main time: "秒読み" in byo-yomi, else minutes, with the hours when
    // there are any; "休憩中 " before it during a break.
    static QString relayMain(int mainSeconds, bool byoyomi, bool paused);
};
