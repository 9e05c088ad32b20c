#pragma once

#include "util/async/pending.h"

#include <QObject>
#include <QString>

class KvPage;
class RoomLobbyScreen;

// The ways out of the lobby to a fresh login page: the member leaves the room ("退室"),
// asked first when games, studies or unsent mail would be left and, for a teacher,
// whether today's lesson slots may stop taking entries; or the service ends the member's
// login (a forced logout, a refused login) with one dialog whose only way out is the
// login page. Either way the login page is then the only page: the lobby closes with its
// link, polls, boards and close-guard holds.
class LobbyLeave : public QObject {
    Q_OBJECT
public:
    explicit LobbyLeave(RoomLobbyScreen& screen);

    // "退室".
    void _leaveRoom();
    Pending<bool> _leaveRoomAsync();
    // True when the member may leave: nothing at stake, or "退室する" pressed.
    Pending<bool> _askLeaveWhilePlaying348();
    // True when the member may leave; today's lesson slots are closed first when the
    // lesson service says there are some (asking the teacher when it advises so).
    Pending<bool> _askLessonLogout();

    void _onLoginRejected(const QString& text);
    void _onForcedLogout(const QString& reason);
    // The blocking dialog that ends in the login page; nothing while one is under way.
    void _returnToLogin(const QString& body, const QString& title);

private:
    // A fresh login page on the lobby's own addresses.
    KvPage* _freshLogin() const;
    // The login page alone on the stack.
    void _toLoginPage();

    RoomLobbyScreen& _s;
    bool _leaving = false;
};
