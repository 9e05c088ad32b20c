#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The rules the lesson screen's forms and lists are built from: a row's number, a
// reservation's line, and the value a choice list starts on.
namespace lesson_screen_227 {

// The row's number as lesson_logic_227::_num reads it.
qint64 lessonNum(const Json& row, const char* key);

// "<day> <time>　<teacher>　<minutes>分　<price>".
QString lessonReserveLine(const Json& reservation);

// The value when it is one of the choices; else the default when it is one of them or
// there are none; else the first choice.
qint64 lessonPickDefault(const QList<qint64>& choices, std::optional<qint64> value, qint64 byDefault);
// The saved value when it is one of the choices; else lessonPickDefault of the fallback.
qint64 lessonPickWithCond(const QList<qint64>& choices, std::optional<qint64> saved, std::optional<qint64> fallback,
                          qint64 byDefault);

}  // namespace lesson_screen_227
