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

QString LobbyMsg::observeAwayBanner349(qsizetype count)
{
    if (count < 2)
        return QStringLiteral("観戦中：盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。");
    return QStringLiteral("観戦中：") + QString::number(count)
        + QStringLiteral("局の盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。");
}
