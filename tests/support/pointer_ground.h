#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QTest>

// The colour under `button`, a child of `bar`, while the pointer rests on it: the ground
// its glyph is drawn on (a point near its left edge, clear of the glyph). Invalid when
// the pointer cannot reach it.
inline QColor groundUnderPointer(QWidget* bar, QAbstractButton* button)
{
    const QPoint near(3, button->height() / 2);
    QTest::mouseMove(button, near);
    if (!QTest::qWaitFor([button] { return button->underMouse(); }))
        return {};
    return bar->grab().toImage().pixelColor(button->mapTo(bar, near));
}
