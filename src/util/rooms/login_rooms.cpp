/*
 * Keeps the login screen's ten room names in two fixed lists and checks or picks names against
 * them. Matching is exact and untrimmed, and the texts equal names in the room catalogue, so
 * kvRoomByName finds each of them.
 */
#include "util/rooms/login_rooms.h"

namespace login_rooms {

const QStringList& mailCategories()
{
    static const QStringList rooms{QStringLiteral("ルカノランキング戦"), QStringLiteral("交遊メール対局"),
                                   QStringLiteral("自由メール対局")};
    return rooms;
}

// The catalogue's real-time "メール対局室" is not in this list, so presetRoom turns a stored one into
// "公式対局室".
const QStringList& netRoomsSelectable()
{
    static const QStringList rooms{QStringLiteral("公式対局室"), QStringLiteral("ぽるめ対局室"),
                                   QStringLiteral("交遊対局室"), QStringLiteral("自由対局室"),
                                   QStringLiteral("指導対局室"), QStringLiteral("イベント対局"),
                                   QStringLiteral("タイトル棋戦")};
    return rooms;
}

bool isMailCategory(const QString& room)
{
    return mailCategories().contains(room);
}

bool netRoomSelectable(const QString& room)
{
    return netRoomsSelectable().contains(room);
}

QString officialRoom()
{
    return QStringLiteral("公式対局室");
}

QString presetRoom(const std::optional<QString>& stored)
{
    if (stored && (isMailCategory(*stored) || netRoomSelectable(*stored)))
        return *stored;
    return officialRoom();
}

QString defaultRoomOf(const std::optional<QString>& memberType)
{
    // No member type becomes an empty text, which matches none of the cases below and ends at the
    // official room.
    const QString type = memberType.value_or(QString());
    if (type == u"free")
        return QStringLiteral("自由対局室");
    if (type == u"mail_member")
        return QStringLiteral("ルカノランキング戦");
    if (type == u"porume_member")
        return QStringLiteral("ぽるめ対局室");
    return officialRoom();
}

std::optional<QString> mailReturnNetRoom(const std::optional<QString>& result)
{
    if (result && netRoomSelectable(*result))
        return result;
    return std::nullopt;
}

}  // namespace login_rooms
