/*
 * Decides stacking, scrolling and board size from the space given, with strict comparisons, so a
 * size equal to a threshold keeps the roomier layout.
 */
#include "util/game/game_view_rules.h"

#include <algorithm>
#include <cmath>

namespace game_view_parts {

bool gvUseVerticalLayout348(qreal width, bool compact)
{
    return !compact && std::isfinite(width) && width < 740;
}

bool gvPanelNeedsScroll348(qreal height, bool compact)
{
    return !compact && std::isfinite(height) && height < 560;
}

bool gvChatNeedsScroll3492(qreal height, qreal needHeight, bool compact)
{
    return !compact && std::isfinite(height) && needHeight > 0 && height < needHeight;
}

qreal gvVerticalBoardSide348(qreal width, qreal height, bool extraBar)
{
    // Written as a negation so that a NaN width also gives 0.
    if (!(width > 0))
        return 0;
    if (std::isinf(height) || std::isnan(height))
        return width;
    const qreal below = extraBar ? 164 + 104 : 164;
    // At width 400, height 500 gives 336, or 232 with the extra bar; height 300 gives 200, not
    // 136.
    return std::max(std::min(width, height - below), std::min(width, qreal(200)));
}

bool egSettledResultView(const QString& egState, const QString& reason)
{
    return egState == u"settled" && reason == u"双方合意";
}

}  // namespace game_view_parts
