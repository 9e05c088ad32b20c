#pragma once

#include <QString>

// The room lobby's sentences.
class LobbyMsg {
public:
    LobbyMsg() = delete;

    // The server moved the member to the room of a game.
    static QString movedToGameRoom(const QString& room);

    // The body of the dialog when the service refuses the login because the member is
    // online elsewhere: the server's text trimmed, else the program's own.
    static QString alreadyOnlineBody(const QString& serverText);
    // The body of the dialog when the service logged the member out: the server's reason
    // trimmed, else the program's own.
    static QString forcedLogoutBody(const QString& reason);

    // The play-request dialog's text in a rated room: everything is set up by the
    // conditions, and no one can be named there.
    static QString playRequestRated(const QString& room);

    // The guide's greeting: the member type's label, the name and the welcome.
    static QString welcome(const QString& memberLabel, const QString& name);

    // The banners while boards are left open behind the lobby: `n` played games, `n`
    // watched games.
    static QString multiAwayBanner(qint64 n);
    static QString observeAwayBanner349(qint64 n);

    // The next member of a challenge chain is asked.
    static QString challengeNextTo(const QString& name);
};
