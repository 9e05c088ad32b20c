#pragma once

#include <QList>
#include <QtGlobal>

// The choices of the setup screen's number dropdowns.
namespace setup_screen {

// from, from + step, … while not above `to`; empty for a step below 1.
QList<qint64> _seq(qint64 from, qint64 to, qint64 step = 1);

// The items not below `v`, in order: the choices of a highest value.
QList<qint64> kvFrom(const QList<qint64>& list, qint64 v);
// The items not above `v`, in order: the choices of a lowest value.
QList<qint64> kvUpTo(const QList<qint64>& list, qint64 v);

// The choices a dropdown offers for `value`: the list, with the value put in front when
// it is not among them, so a stored value always shows as it is.
QList<qint64> _withValue(QList<qint64> choices, qint64 value);

}  // namespace setup_screen
