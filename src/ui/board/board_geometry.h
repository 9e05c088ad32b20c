#pragma once

#include <QPointF>
#include <QtGlobal>

// Where the points of the plain n-line board lie on a canvas of width w: a margin of 0.06
// of the width on each side and an even pitch between the lines. Every painter over the
// plain board reads its points here.
struct BoardGeometry {
    BoardGeometry(qreal w, int n) : margin(0.06 * w), pitch(n > 1 ? (w - 2 * margin) / (n - 1) : 0), lines(n) {}
    qreal at(int line) const { return margin + line * pitch; }
    QPointF point(int x, int y) const { return {at(x), at(y)}; }
    // A flat index x + n × y: whether it names a point, and that point's centre.
    bool holds(int index) const { return lines > 0 && index >= 0 && index < lines * lines; }
    QPointF centre(int index) const { return point(index % lines, index / lines); }
    qreal radius() const { return 0.45 * pitch; }

    qreal margin;
    qreal pitch;
    int lines;
};
