/*
 * Absent or blank service text becomes the notice, and only the exact kind "ranking" is locked, so
 * an unknown kind is editable.
 */
#include "net/mail/mail_conds_rules.h"

namespace mail_room_screen {

QString rankingCondsShown(const std::optional<QString>& text)
{
    const QString shown = text.value_or(QString()).trimmed();
    return shown.isEmpty()
        ? QStringLiteral("ルカノランキング戦の対局条件を読めませんでした。時間をおいて、もう一度お開きください。")
        : shown;
}

bool condsEditable(const QString& kind)
{
    return kind != QLatin1String("ranking");
}

}  // namespace mail_room_screen
