/*
 * Turns one clock reading into the texts of two cells; in each, the first matching case wins.
 */
#include "net/game/net_info_314.h"

using namespace Qt::StringLiterals;

namespace net_info_314 {

QString netByoText(const ClockView& view, bool nhk, int periodSec)
{
    if (view.expired || (nhk && view.pastFirstPeriod))
        return u"0 秒"_s;
    if (view.inByoyomi && view.byoyomiLeft)
        return QString::number(*view.byoyomiLeft) + u" 秒"_s;
    return QString::number(periodSec) + u" 秒"_s;
}

QString netThinkText(const ClockView& view, bool nhk, std::optional<qint64> unit)
{
    if (view.expired)
        return u"0 秒"_s;
    // The countdown moves to this cell: with byoyomiLeft 25 it shows "25 秒" while netByoText gives
    // "0 秒".
    if (nhk && view.pastFirstPeriod && view.byoyomiLeft)
        return QString::number(*view.byoyomiLeft) + u" 秒"_s;
    if (!unit)
        return u"— 秒"_s;
    return QString::number(*unit) + u" 秒"_s;
}

}  // namespace net_info_314
