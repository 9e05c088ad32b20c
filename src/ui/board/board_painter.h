#pragma once

#include "engine/move_attempt.h"
#include "ui/board/board_sprites.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QSizeF>

#include <optional>

class QPainter;

// Draws one shaded stone centred on (cx, cy): colour 1 is black, any other value white.
// Every stone of every board is rendered by this routine.
void drawGoStone(QPainter& canvas, int colour, qreal cx, qreal cy, qreal radius, qreal opacity);

// Draws one endgame mark over a stone of radius r centred on (cx, cy).
void drawStoneMark(QPainter& canvas, StoneMark mark, bool onBlack, qreal cx, qreal cy, qreal r);

// The plain wooden board: a position with its last move, endgame marks and a translucent
// ghost stone, painted into the square of the canvas's width at its top left. A screen
// keeps one painter, sets its fields and calls paint() from its paintEvent; the painter
// keeps its rendered pieces between frames.
class BoardPainter {
public:
    explicit BoardPainter(QList<int> board = {}, int size = 19);

    void paint(QPainter& canvas, QSizeF canvasSize) const;

    // The board point nearest to `tap` on a canvas of `canvasSize` (its width counts for
    // both axes), or nothing when the tap lies half a pitch or more outside the board.
    static std::optional<Pt> hitTestPoint(QPointF tap, QSizeF canvasSize, int lines);

    int size;                         // lines n
    QList<int> board;                 // n × n, index x + n × y: 0 empty, 1 black, 2 white
    std::optional<Pt> ghost;
    int ghostColor = 1;
    std::optional<int> ghostOpacity;  // transparency in percent; no ghost without it
    int lastIndex = -1;
    QSet<int> dead;
    QSet<int> inserted;
    QSet<int> seki;

private:
    mutable BoardSprites _sprites;
};
