/*
 * Builds ascending number lists for dropdowns, filters them by a bound and puts a stored value in
 * front when the list lacks it.
 */
#include "engine/conds/setup_choices.h"

#include <limits>

namespace setup_screen {

QList<qint64> _seq(qint64 from, qint64 to, qint64 step)
{
    QList<qint64> items;
    if (step < 1)
        return items;
    for (qint64 v = from; v <= to; v += step) {
        items.append(v);
        // Leaving before the addition avoids signed overflow when `to` lies near the 64-bit
        // maximum and v could not step past it.
        if (v > std::numeric_limits<qint64>::max() - step)
            break;
    }
    return items;
}

QList<qint64> kvFrom(const QList<qint64>& list, qint64 v)
{
    QList<qint64> items;
    for (qint64 item : list)
        if (item >= v)
            items.append(item);
    return items;
}

QList<qint64> kvUpTo(const QList<qint64>& list, qint64 v)
{
    QList<qint64> items;
    for (qint64 item : list)
        if (item <= v)
            items.append(item);
    return items;
}

QList<qint64> _withValue(QList<qint64> choices, qint64 value)
{
    if (!choices.contains(value))
        choices.prepend(value);
    return choices;
}

}  // namespace setup_screen
