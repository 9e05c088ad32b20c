#include "messages/lobby_msg.h"

QString LobbyMsg::movedToGameRoom(const QString& room)
{
    return QStringLiteral("ご対局の ") + room
        + QStringLiteral(" へお移りしました（入室一覧とチャットは、この室のものでございます）。");
}

QString LobbyMsg::challengeNextTo(const QString& name)
{
    return name + QStringLiteral("さんへ指定対局を申請します。");
}
