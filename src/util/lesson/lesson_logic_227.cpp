#include "util/lesson/lesson_logic_227.h"

namespace lesson_logic_227 {

QString lessonTelopNotice(qint64 count)
{
    return QStringLiteral("事務局からのお知らせが") + QString::number(count)
        + QStringLiteral("件届いております。［〒対局］をお開きください。");
}

bool lessonIsPro(const QString& role)
{
    return role == u"pro";
}

}  // namespace lesson_logic_227
