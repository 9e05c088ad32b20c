#pragma once

#include "engine/board_point.h"
#include "ui/board/board_sprites.h"

#include <QList>
#include <QSizeF>

class QPainter;

// The magnifier shown while a move is pressed: the 5 × 5 points around `centre`, the
// stone being placed half see-through on the centre, and a red cross marking it. Beyond
// the board's edge the face stays empty, so the edge shows.
class LoupePainter {
public:
    LoupePainter(int size = 19, QList<int> board = {}, Pt centre = {}, int colour = 1);

    void paint(QPainter& canvas, QSizeF canvasSize) const;

    static constexpr int radius = 2;  // points shown on each side of the centre

    int size;          // lines of the board
    QList<int> board;  // flat position, index x + size × y
    Pt centre;
    int colour;        // of the stone being placed

private:
    mutable BoardSprites _sprites;
};
