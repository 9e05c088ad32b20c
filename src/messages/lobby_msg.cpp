#include "messages/lobby_msg.h"

QString LobbyMsg::movedToGameRoom(const QString& room)
{
    return QStringLiteral("ご対局の ") + room
        + QStringLiteral(" へお移りしました（入室一覧とチャットは、この室のものでございます）。");
}
