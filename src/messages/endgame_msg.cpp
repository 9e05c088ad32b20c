#include "messages/endgame_msg.h"

QString EndgameMsg::win(const QString& result)
{
    return QStringLiteral("この対局は") + result + QStringLiteral("です。おめでとうございます。");
}

QString EndgameMsg::lose(const QString& result)
{
    return QStringLiteral("この対局は") + result + QStringLiteral("です。残念ですが、また頑張って下さい。");
}

QString EndgameMsg::resultObserved(const QString& result)
{
    return QStringLiteral("この対局は") + result + QStringLiteral("です。");
}

QString EndgameMsg::noPlanResult(const QString& loser, const QString& winner)
{
    return QStringLiteral("この対局は、承認した終局案の無い") + loser + QStringLiteral("方の負け（") + winner
        + QStringLiteral("の勝ち）です。");
}

QString EndgameMsg::reopenedTurnObs(const QString& side)
{
    return QStringLiteral("対局が再開されました。\n") + side + QStringLiteral("方の手番です。");
}
