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

}  // namespace net_info_314
