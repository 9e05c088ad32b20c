/*
 * Works out the numbers behind the seek and offer dialogs: the counts on offer, the one a seek
 * starts from, the notice after the server's answer and the size of a dialog's body.
 * initialApplyCount relies on the list of choices being ascending and not empty.
 */
#include "net/mail/mail_seek_rules.h"

#include "messages/mail_conds_text.h"
#include "messages/mail_msg.h"
#include "util/json/json.h"

namespace mail_room_screen {

const QList<int>& applyCountChoices()
{
    static const QList<int> choices{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30};
    return choices;
}

int initialApplyCount(qint64 ongoing)
{
    // With 10 games under way this gives 15; with 30 or more nothing is larger and the last
    // choice, 30, is returned.
    for (const int choice : applyCountChoices())
        if (choice > ongoing)
            return choice;
    return applyCountChoices().last();
}

QString seekNotice(const Json& answer, int asked, qint64 applyOngoing)
{
    const Json* remainingValue = kvjson::member(answer, "remaining");
    const Json* madeValue = kvjson::member(answer, "count");
    const Json* ongoingValue = kvjson::member(answer, "ongoing");
    const std::optional<qint64> remaining =
        remainingValue && !remainingValue->is_null() ? std::optional(_mci(*remainingValue)) : std::nullopt;
    const qint64 made = madeValue ? _mci(*madeValue) : 0;
    const qint64 ongoing = ongoingValue && !ongoingValue->is_null() ? _mci(*ongoingValue, applyOngoing) : applyOngoing;
    // Without a "remaining" value the whole request counts as waiting: asked 3 and none made reads
    // as 3 waiting, while a remaining of 0 with none made gives the notice about games under way.
    const qint64 shown = remaining.value_or(asked);
    if (made >= 1)
        return MailMsg::seekMatchedCount(made, shown);
    return shown <= 0 ? MailMsg::seekBelowOngoing(asked, ongoing) : MailMsg::seekWaitingCount(shown);
}

DialogBodySize kvDialogBodySize(QSizeF window, qreal width, std::optional<qreal> height)
{
    DialogBodySize size;
    const qreal available = window.width() - 72;
    // A window 800 wide leaves 728, so a width of 900 becomes 728 and one of 500 stays. A window
    // of 72 or less leaves the width as asked.
    size.width = available > 0 && width > available ? qMax(available, qreal(220)) : width;
    if (height) {
        // A window 600 high gives 380, one 300 high has room for 80 and gives 160, and one with no
        // room gives 420.
        const qreal room = window.height() - 220;
        size.height = room <= 0 || room >= 420 ? 420 : room < 160 ? 160 : room;
    }
    return size;
}

}  // namespace mail_room_screen
