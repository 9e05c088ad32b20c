/*
 * Trims the server's optional text and settles what a missing or blank one means: a fixed sentence
 * for the no-game report, no text at all for the seat-drop dialog.
 */
#include "util/lobby/seat_notice_314.h"

namespace seat_notice_314 {

QString lobbyNoGameText332(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("前回の対局はサーバーの再起動により終了しました。") : trimmed;
}

std::optional<QString> seatDropWindowText(bool seatDrop, const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (!seatDrop || trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

}  // namespace seat_notice_314
