#include "util/lesson/lesson_logic_227.h"

#include <QStringList>

namespace lesson_logic_227 {

QString lessonTelopNotice(qint64 count)
{
    return QStringLiteral("事務局からのお知らせが") + QString::number(count)
        + QStringLiteral("件届いております。［〒対局］をお開きください。");
}

QString lessonNoticeDialogBody(qint64 count)
{
    return QStringLiteral("事務局からのお知らせが") + QString::number(count)
        + QStringLiteral("件届いております。\n［〒対局］をお開きになって、お確かめくださいませ。");
}

QString lessonSlotCloseWaitingText(qint64 waiting)
{
    if (waiting < 1)
        return QStringLiteral("お申し込みは、まだ1件も入っておりません。");
    return QStringLiteral("すでにお申し込みの") + QString::number(waiting)
        + QStringLiteral("件は、そのままお打ちいただけます（お知らせは出ません）。");
}

QString lessonLogoutAskBody(qint64 count, qint64 waiting)
{
    return QStringList{
        QStringLiteral("ご退室になりますと、本日の指導枠") + QString::number(count) + QStringLiteral("件の受付を終えます。"),
        lessonSlotCloseWaitingText(waiting),
        QStringLiteral("入室一覧の「定員」「空数」は、その指導枠のぶんが「―」になります。"),
        QStringLiteral("★元には戻せません（もう一度ログインなさっても、受付は戻りません）。"),
    }
        .join(u'\n');
}

bool lessonIsPro(const QString& role)
{
    return role == u"pro";
}

}  // namespace lesson_logic_227
