/*
 * Gives the lesson screen's code its lenient number reading, a one-line reservation summary and
 * the starting value of choice lists. lessonPickWithCond tries the saved value first and leaves
 * the rest to lessonPickDefault.
 */
#include "util/lesson/lesson_screen_rules.h"

#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_reserve_texts.h"

namespace lesson_screen_227 {

qint64 lessonNum(const Json& row, const char* key)
{
    return lesson_logic_227::_num(row, key);
}

QString lessonReserveLine(const Json& reservation)
{
    return lesson_logic_227::lessonWhenText(reservation) + QStringLiteral("　")
        + lesson_logic_227::lessonTextOf(reservation, "pro_name") + QStringLiteral("　")
        + QString::number(lessonNum(reservation, "minutes")) + QStringLiteral("分　")
        + lesson_logic_227::reserveAmountText(reservation);
}

qint64 lessonPickDefault(const QList<qint64>& choices, std::optional<qint64> value, qint64 byDefault)
{
    if (value && choices.contains(*value))
        return *value;
    // An empty list returns the default here, which also keeps first() below from being called on
    // an empty list.
    if (choices.isEmpty() || choices.contains(byDefault))
        return byDefault;
    return choices.first();
}

qint64 lessonPickWithCond(const QList<qint64>& choices, std::optional<qint64> saved, std::optional<qint64> fallback,
                          qint64 byDefault)
{
    // With choices 10, 20, 30, a saved 40 is passed over and a fallback of 20 wins; without a
    // fallback, a default of 60 ends at 10.
    if (saved && choices.contains(*saved))
        return *saved;
    return lessonPickDefault(choices, fallback, byDefault);
}

}  // namespace lesson_screen_227
