#pragma once

#include "engine/board_point.h"
#include "ui/board/board_scene.h"
#include "ui/board/board_sprites.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>

#include <optional>

class QPainter;

// The plain wooden board: a position with its last move, endgame marks and a translucent
// ghost stone, painted into the square of the canvas's width at its top left. A screen
// keeps one painter, sets its fields and calls paint() from its paintEvent; the painter
// keeps its rendered pieces between frames.
class BoardPainter : public BoardScene {
public:
    explicit BoardPainter(QList<int> board = {}, int size = 19);

    void paint(QPainter& canvas, QSizeF canvasSize) const;

    // The board point nearest to `tap` on a canvas of `canvasSize` (its width counts for
    // both axes), or nothing when the tap lies half a pitch or more outside the board.
    static std::optional<Pt> hitTestPoint(QPointF tap, QSizeF canvasSize, int lines);

    int size;  // lines n

private:
    mutable BoardSprites _sprites;
};
