#pragma once

#include "net/api/api_user.h"
#include "ui/frame/kv_page.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ApiClient;
class MailAnticipationClient;

// What the login flow hands to the room lobby, in the lobby's order.
struct RoomLobbyArgs {
    ApiClient* api = nullptr;  // the login's client, its bearer token set; the page takes it over
    ApiUser user;
    QString room;  // one of the seven real-time rooms
    QString lobbyUrl;
    QString gameUrl;
    QString memberType;  // for example "regular"
    QString wsToken;     // never empty
    QString nickname;
    QString loginName;  // as typed
    QString password;   // as typed
    bool mustChangePassword = false;
};

// What the login flow hands to the mail room, in the mail room's order.
struct MailRoomArgs {
    MailAnticipationClient* client = nullptr;  // logged in; the page takes it over
    QString displayName;
    QString room;  // "ルカノランキング戦", "交遊メール対局" or "自由メール対局"
    QStringList kinds;
    bool kids = false;
    QString memberTypeLabel;
    QString apiBase;
    std::optional<QString> wsToken;
    bool mustChangePassword = false;
    QString password;  // as typed
    std::function<void(const QString& newPassword)> onPasswordChanged;
};

// The page that stands in for the room lobby and the mail room until they exist: it shows
// the arguments it was given (never the password or the token) and nothing else. As the
// mail room it answers the name of a room to move to, or nothing when left by its back
// arrow.
class RoomStandIn : public KvPageOf<QString> {
    Q_OBJECT
public:
    explicit RoomStandIn(RoomLobbyArgs args);
    explicit RoomStandIn(MailRoomArgs args);

    const std::optional<RoomLobbyArgs>& lobbyArgs() const { return _lobby; }
    const std::optional<MailRoomArgs>& mailArgs() const { return _mail; }
    // Every text the page shows, one per line.
    QString shownText() const;

private:
    void build(const QString& title, bool withBack, const QList<std::pair<QString, QString>>& rows);

    std::optional<RoomLobbyArgs> _lobby;
    std::optional<MailRoomArgs> _mail;
};

// Where a login goes into a room.
namespace room_entry {

// The room lobby takes the place of the login page.
void replaceWithRoomLobby(KvPage* loginPage, RoomLobbyArgs args);
// The mail room goes above the login page; its result is the room the member moved to.
Pending<std::optional<QString>> pushMailRoom(KvPage* loginPage, MailRoomArgs args);

}  // namespace room_entry
