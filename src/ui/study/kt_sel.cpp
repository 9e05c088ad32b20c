#include "ui/study/kt_sel.h"

#include <algorithm>

QList<int> KtSel::numbers() const
{
    if (nums.isEmpty())
        return {};
    QList<int> sorted = nums;
    std::sort(sorted.begin(), sorted.end());
    if (kind == u"punct")
        return sorted;
    QList<int> range;
    range.reserve(sorted.last() - sorted.first() + 1);
    for (int n = sorted.first(); n <= sorted.last(); ++n)
        range.append(n);
    return range;
}

void KtSel::clear()
{
    nums.clear();
    clicks = 0;
}
