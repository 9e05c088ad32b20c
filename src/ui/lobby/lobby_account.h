#pragma once

#include "net/lobby/my_page_ops.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QObject>
#include <QString>

#include <optional>

class RoomLobbyScreen;

// The lobby's settings and account commands: "設定" opens the settings screen with the
// member's record and the member page's operations, all over the lobby's own link with
// the shared token renewal; and the forced change of a temporary password at the
// lobby's start.
class LobbyAccount : public QObject {
    Q_OBJECT
public:
    explicit LobbyAccount(RoomLobbyScreen& screen);

    // "設定".
    void _openSettings();
    // The eight operations of the member page over the lobby's link.
    MyPageOps _myPageOps();
    // The password change: on success the lobby's password, the visit's re-login and the
    // remembered login of the same name follow the new one. Answers the service's answer.
    Pending<std::optional<Json>> _changePasswordFor(const QString& current, const QString& next);
    // The temporary-password dialog.
    void _askChangeTempPassword();

private:
    RoomLobbyScreen& _s;
    bool _opening = false;
};
