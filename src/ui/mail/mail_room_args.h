#pragma once

#include "ui/frame/kv_page.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MailAnticipationClient;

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

// The page that stands in for the mail room until it exists: it shows the arguments it
// was given (never the password or the token) and nothing else, and answers the name of a
// room to move to, or nothing when left by its back arrow.
class RoomStandIn : public KvPageOf<QString> {
    Q_OBJECT
public:
    explicit RoomStandIn(MailRoomArgs args);

    const std::optional<MailRoomArgs>& mailArgs() const { return _mail; }
    // Every text the page shows, one per line.
    QString shownText() const;

private:
    void build(const QString& title, bool withBack, const QList<std::pair<QString, QString>>& rows);

    std::optional<MailRoomArgs> _mail;
};
