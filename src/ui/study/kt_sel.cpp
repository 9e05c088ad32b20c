/*
 * Keeps a move selection built from clicks and turns it into a sorted list of move numbers.
 */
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
    // Picks 7 and 3 sort to 3 and 7, so 7 - 3 + 1 reserves room for the five numbers 3 to 7.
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

void KtSel::leftClick(int n)
{
    if (kind == u"punct") {
        if (!nums.removeAll(n))
            nums.append(n);
        return;
    }
    if (clicks == 1 && nums == QList<int>{n}) {
        clear();
        return;
    }
    if (clicks > 1)
        clear();
    nums.append(n);
    ++clicks;
}

void KtSel::rightClick(int n)
{
    if (kind == u"punct") {
        nums.removeAll(n);
        return;
    }
    // With picks 3 and 7, a right click on 5 leaves 3, and the count of 1 lets the next left click
    // close a new range.
    nums.removeIf([n](int pick) { return pick >= n; });
    clicks = nums.isEmpty() ? 0 : 1;
}
