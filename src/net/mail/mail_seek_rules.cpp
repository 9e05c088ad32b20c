#include "net/mail/mail_seek_rules.h"

namespace mail_room_screen {

const QList<int>& applyCountChoices()
{
    static const QList<int> choices{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
    return choices;
}

int initialApplyCount(qint64 ongoing)
{
    for (const int choice : applyCountChoices())
        if (choice > ongoing)
            return choice;
    return applyCountChoices().last();
}

DialogBodySize kvDialogBodySize(QSizeF window, qreal width, std::optional<qreal> height)
{
    DialogBodySize size;
    const qreal available = window.width() - 72;
    size.width = available > 0 && width > available ? qMax(available, qreal(220)) : width;
    if (height) {
        const qreal room = window.height() - 220;
        size.height = room <= 0 || room >= 420 ? 420 : room < 160 ? 160 : room;
    }
    return size;
}

}  // namespace mail_room_screen
