#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rooms a member can pick on the login screen, by their display names (compared as
// texts), and which one a login enters when the member picked none.
namespace login_rooms {

// "ルカノランキング戦", "交遊メール対局", "自由メール対局": entered through the mail room.
const QStringList& mailCategories();
// "公式対局室", "ぽるめ対局室", "交遊対局室", "自由対局室", "指導対局室", "イベント対局",
// "タイトル棋戦": entered through the room lobby.
const QStringList& netRoomsSelectable();

bool isMailCategory(const QString& room);
bool netRoomSelectable(const QString& room);

// "公式対局室": the room of the login screen before anything is picked or stored.
QString officialRoom();

// The room a stored name presets: the stored room when it is one of the ten, else
// "公式対局室".
QString presetRoom(const std::optional<QString>& stored);

// The room of a login without a picked or stored room: "自由対局室" for "free",
// "ルカノランキング戦" for "mail_member", "ぽるめ対局室" for "porume_member",
// "公式対局室" for any other type or none.
QString defaultRoomOf(const std::optional<QString>& memberType);

// The mail room's result when it names a real-time room of the login screen, else none.
std::optional<QString> mailReturnNetRoom(const std::optional<QString>& result);

}  // namespace login_rooms
