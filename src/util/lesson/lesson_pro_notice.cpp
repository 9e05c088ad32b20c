/*
 * Supplies the fixed wording of the teachers' notice and cuts its lines into spans for display.
 * The lines and the phrases to pick out are kept as separate literals, tied together only by their
 * text.
 */
#include "util/lesson/lesson_pro_notice.h"

namespace lesson_screen_227 {

QString lessonProNoticeTitle()
{
    return QStringLiteral("★指導棋士の先生へ（お申し込みのお振り替えについて）");
}

QStringList lessonProNoticeLines()
{
    return {
        QStringLiteral("・会員様のご都合による振り替えは、当日でも指導枠の開始30分前までお受けしております（お代の返金はいたしません）。"),
        QStringLiteral("・振り替え先は、受付中の指導枠から会員様がお選びになりますので、"),
        QStringLiteral("　他の指導棋士の指導枠へお移りになることがございます。"),
        QStringLiteral("・お代が上がらず持時間も短くならない振り替え先が無いときは、会員様はお取り消しになれます（お代は会員様の次のお申し込みへ持ち越しとなり、指導棋士へのお支払いはございません）。"),
        QStringLiteral("・これとは別に、開始から30分を過ぎても、相手方がご着座でなく、予約対局が行われない場合は、遅刻によるお取り消しとなります。この場合はキャンセル料として半額を頂戴して、指導棋士に支払われます。"),
        QStringLiteral("・指導枠をお作りになりますことで、この扱いにご承諾いただいたものといたします。"),
    };
}

QList<room_lobby_screen::RoomMsgPart> proNoticeSpans(const QString& line)
{
    // Each phrase repeats a stretch of lessonProNoticeLines character for character; rewording a
    // line there means changing the phrase here too, or its emphasis is lost.
    static const QStringList kPhrases = {
        QStringLiteral("開始30分前"),
        QStringLiteral("開始から30分を過ぎても、相手方がご着座でなく、予約対局が行われない場合は"),
        QStringLiteral("キャンセル料として半額を頂戴して、指導棋士に支払われます。"),
    };
    return room_lobby_screen::phraseParts(line, kPhrases);
}

}  // namespace lesson_screen_227
