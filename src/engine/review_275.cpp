#include "engine/review_275.h"

namespace review_275 {

QList<int> ktSpanChoices()
{
    constexpr int widest = 18;
    QList<int> spans;
    spans.reserve(widest + 1);
    for (int span = 0; span <= widest; ++span)
        spans.append(span);
    return spans;
}

}  // namespace review_275
