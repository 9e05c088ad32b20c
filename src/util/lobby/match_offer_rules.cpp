/*
 * Works out what the match offer dialog shows: its countdown, the extensions left and the choices
 * of its adjustment rows. A row's present value is read from the conditions and then joined to the
 * permitted choices, so it stays selectable even outside the limits. Values from the conditions
 * are read leniently, ending in a fallback or an empty result when they do not fit.
 */
#include "util/lobby/match_offer_rules.h"

#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QLocale>

namespace room_lobby_screen {

qint64 offerStartSeconds(qint64 confirmSec)
{
    return confirmSec >= 1 ? confirmSec : 15;
}

qint64 offerExtensionsLeft(bool canExtend, qint64 extendLeft)
{
    return canExtend ? std::max<qint64>(0, extendLeft) : 0;
}

QString offerSecondsText(qint64 seconds)
{
    // Pads with zeros to two places without cutting longer numbers: 7 gives 07 and 120 stays 120.
    return QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

bool offerSecondsUrgent(qint64 seconds)
{
    return seconds <= 5;
}

QString offerExtendLabel(qint64 left)
{
    return QStringLiteral("制限時間延長(60秒)（残") + QString::number(left) + QStringLiteral("回）");
}

std::optional<qint64> offerRowCurrent(const Json& conds, const char* key)
{
    const Json* v = kvjson::member(conds, key);
    // A number held as text does not count here, unlike in offerHandiDown, which parses text too.
    if (!v || !v->is_number())
        return std::nullopt;
    return num_read::asIntOrNull(*v);
}

QList<qint64> offerRowOptions(qint64 current, const Json* limits, const QList<qint64>& choices)
{
    std::optional<qint64> lowest;
    std::optional<qint64> highest;
    if (limits && limits->is_array() && !limits->empty()) {
        // A limit that yields no integer leaves its side unbounded.
        lowest = num_read::asIntOrNull((*limits)[0]);
        if (limits->size() >= 2)
            highest = num_read::asIntOrNull((*limits)[1]);
    }
    QList<qint64> options;
    for (const qint64 c : choices)
        if ((!lowest || c >= *lowest) && (!highest || c <= *highest) && !options.contains(c))
            options << c;
    // Added after the filter so that the limits cannot remove it: choices 10, 20, 30 with limits
    // [10, 20] and a current 40 give 10, 20, 40.
    if (!options.contains(current))
        options << current;
    std::sort(options.begin(), options.end());
    return options;
}

QList<double> offerKomiOptions(double value)
{
    QList<double> options{6.5, 6.0, 3.0, 0.0, -3.0, -6.0, -9.0, -12.0, -15.0};
    // Exact comparison works for the fixed entries because halves and whole numbers are exact in
    // binary; a value of 0.5 is added and sorts between 3.0 and 0.0.
    if (!options.contains(value))
        options << value;
    std::sort(options.begin(), options.end(), std::greater<>());
    return options;
}

QString offerKomiText(double komi)
{
    // The bound keeps the cast within 64 bits, and the cast also drops the sign of a negative
    // zero.
    if (std::isfinite(komi) && komi == std::trunc(komi) && std::fabs(komi) < 1e15)
        return QString::number(qint64(komi)) + QStringLiteral(".0");
    return QString::number(komi, 'g', QLocale::FloatingPointShortest);
}

qint64 offerHandiDown(const Json& conds)
{
    const Json* v = kvjson::member(conds, "handi_down");
    if (v && v->is_number_integer())
        return num_read::asIntOr(*v, 0);
    if (v && v->is_number_float()) {
        const double d = v->get<double>();
        // Casting a real beyond the 64-bit range is undefined, hence the bound just below 2^63;
        // 2.9 gives 2 and -2.9 gives -2.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? qint64(std::trunc(d)) : 0;
    }
    // A missing entry or one of another type becomes empty text, which fails to parse and so ends
    // as 0.
    const QString text = v && v->is_string() ? kvjson::toQString(v->get<std::string>()).trimmed() : QString();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

}  // namespace room_lobby_screen
