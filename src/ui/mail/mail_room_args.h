#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MailAnticipationClient;

// What the login flow and the lobby hand to the mail room, in the mail room's order.
struct MailRoomArgs {
    MailAnticipationClient* client = nullptr;  // logged in; the page takes it over
    QString displayName;  // the member name the room sends as the user
    QString room;         // the entry room, "ルカノランキング戦", "交遊メール対局" or "自由メール対局"
    QStringList kinds;    // the kinds the member may use
    bool kids = false;
    bool openerFlag = true;  // every opener sets it; the room does not read it
    QString memberTypeLabel;
    QString apiBase;
    std::optional<QString> wsToken;  // the general login's token
    bool mustChangePassword = false;
    QString password;  // as typed; kept in memory only
    std::function<void(const QString& newPassword)> onPasswordChanged;
    // The lobby line over which a forced password change goes; the build's lobby when
    // empty.
    QString lobbyAddress;
};
