/*
 * Builds the text key of a study position and the note for a jump to the newest one.
 */
#include "net/study/review_positions.h"

using namespace Qt::StringLiterals;

namespace review_screen {

QString ktPosKey(const QString& theme, qint64 n)
{
    // n matters for "R" alone: 12 moves give "R:12", while "v3" stays "v3" for any n.
    return theme == u"R"_s ? u"R:"_s + QString::number(n) : theme;
}

QString ktRefreshNote(qint64 n, bool afterTheGame)
{
    // Tested first, so a game that ended without moves gets this note too.
    if (n < 1)
        return u"実戦の着手がまだ届いていません（対局の進行をお待ちください）。"_s;
    if (afterTheGame)
        return u"実戦最終局面（"_s + QString::number(n) + u"手）へ移動しました。"_s;
    return u"実戦最新局面（"_s + QString::number(n) + u"手）へ更新しました。"_s;
}

}  // namespace review_screen
