#pragma once

#include <QString>

// The room lobby's sentences.
class LobbyMsg {
public:
    LobbyMsg() = delete;

    // The server moved the member to the room of a game.
    static QString movedToGameRoom(const QString& room);
    // The next member of a challenge chain is asked.
    static QString challengeNextTo(const QString& name);
    // The banner while `count` watched games go on with their host closed.
    static QString observeAwayBanner349(qsizetype count);
};
