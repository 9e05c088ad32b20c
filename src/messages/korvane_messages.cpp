/*
 * Maps a member type to its label and puts the program's name before a page's sub-title.
 */
#include "messages/korvane_messages.h"

#include <QHash>

namespace korvane_messages {

QString memberTypeLabel(const std::optional<QString>& memberType)
{
    // Built at the first call and shared by later ones; keys must match the type strings exactly,
    // including case.
    static const QHash<QString, QString> labels{
        {QStringLiteral("regular"), QStringLiteral("正会員")},
        {QStringLiteral("special"), QStringLiteral("特別会員")},
        {QStringLiteral("pro"), QStringLiteral("プロ会員")},
        {QStringLiteral("kids"), QStringLiteral("キッズ会員")},
        {QStringLiteral("mail_member"), QStringLiteral("「ルカノ」会員")},
        {QStringLiteral("porume_member"), QStringLiteral("ぽるめ会員")},
        {QStringLiteral("free"), QStringLiteral("自由会員")},
    };
    // An unknown type takes the lookup's default and a missing one the other branch; both must
    // give the same word.
    return memberType ? labels.value(*memberType, QStringLiteral("会員")) : QStringLiteral("会員");
}

QString kvTitle(const std::optional<QString>& subTitle)
{
    // An empty sub-title counts as none, which keeps a dash from hanging at the end.
    if (subTitle && !subTitle->isEmpty())
        return QStringLiteral("コルヴァン － ") + *subTitle;
    return QStringLiteral("コルヴァン");
}

}  // namespace korvane_messages
