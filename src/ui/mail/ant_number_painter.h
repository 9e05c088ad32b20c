#pragma once

#include "engine/board_point.h"

#include <QList>
#include <QSizeF>

#include <optional>

class QPainter;

// The numbers of the anticipation line over the plain board: each item that stands as a
// stone gets its number (the item's index + 1) in bold type half a pitch high, red when
// it is the selected item, else white on black and black on white. Painted into the
// square of the canvas's width at its top left, like the board under it; passes, points
// off the board and a board of the wrong length paint nothing.
class AntNumberPainter {
public:
    int size = 19;
    QList<int> board;  // the editor's board, size × size
    QList<Pt> line;
    std::optional<int> selectedIndex;

    void paint(QPainter& canvas, QSizeF canvasSize) const;
};
