#pragma once

#include <QPointF>
#include <QtGlobal>

// Where the points of the plain n-line board lie on a canvas of width w: a margin of 0.06
// of the width on each side and an even pitch between the lines. Every painter over the
// plain board reads its points here.
struct BoardGeometry {
    BoardGeometry(qreal w, int n) : margin(0.06 * w), pitch(n > 1 ? (w - 2 * margin) / (n - 1) : 0) {}
    qreal at(int line) const { return margin + line * pitch; }
    QPointF point(int x, int y) const { return {at(x), at(y)}; }
    qreal radius() const { return 0.45 * pitch; }

    qreal margin;
    qreal pitch;
};
