#pragma once

#include "net/study/kt_mark.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QSizeF>

#include <optional>

class QPainter;

// The transparent layer over the study board: marks, move numbers and the green
// rectangle of a range being dragged. The board area fills the fields anew on every build
// (already turned when the board is shown from white's side); the painter keeps nothing
// between paints. Points are indices x + y × size; one off the board is skipped.
class KtOverlayPainter {
public:
    int size = 19;
    // The stones under the layer: 0 empty, 1 black, 2 white.
    QList<int> board;
    // Point → move number to print.
    QMap<int, int> numbers;
    // Points whose number is printed red (the selected moves).
    QSet<int> redNumbers;
    // The mark layer of the shown position.
    QMap<int, KtMark> marks;
    // Points whose mark is drawn red (the selected marks).
    QSet<int> redMarks;
    // The image board's size step when it is shown; none for the plain board.
    std::optional<int> style;
    // [x1, y1, x2, y2] of the range, smallest corner first; anything but four numbers
    // draws no rectangle.
    QList<int> rect;

    void paint(QPainter& canvas, QSizeF canvasSize) const;

    // The distance between two lines and the centre of a point on a canvas of that size.
    qreal pitch(QSizeF canvasSize) const;
    QPointF centre(int x, int y, QSizeF canvasSize) const;

private:
    bool _onBoard(int index) const;
    int _stone(int index) const;
};
