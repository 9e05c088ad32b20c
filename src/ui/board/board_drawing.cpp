/*
 * Renders the vector form of stones and endgame marks straight onto whatever painter it is given.
 * All sizes are fractions of the stone's radius, with minimum stroke widths that keep small boards
 * legible. Each routine saves and restores the painter, so calls may come in any order and leave
 * no pen or brush behind.
 */
#include "ui/board/board_drawing.h"

#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>

void drawGoStone(QPainter& canvas, int colour, qreal cx, qreal cy, qreal radius, qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    const bool black = colour == 1;
    QColor light = QColor::fromRgba(black ? 0xFF666666 : 0xFFFFFFFF);
    QColor deep = QColor::fromRgba(black ? 0xFF000000 : 0xFFCFCFCF);
    light.setAlphaF(float(opacity));
    deep.setAlphaF(float(opacity));
    // Lit from the upper left: the focus sits 0.3 of the radius up and left of the centre.
    const QPointF centre(cx, cy);
    // The light colour fills a focal circle of a tenth of the radius, then fades to the deep
    // colour at the edge. With radius 20 the focus lies 6 up and 6 left and is 2 in radius.
    QRadialGradient shade(centre, radius, centre - QPointF(0.3 * radius, 0.3 * radius), 0.1 * radius);
    shade.setColorAt(0, light);
    shade.setColorAt(1, deep);
    QColor rim = Qt::black;
    // The rim fades with the stone: a black one at opacity 0.5 gets 0.175.
    rim.setAlphaF(float((black ? 0.35 : 0.088) * opacity));

    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(shade);
    canvas.drawEllipse(centre, radius, radius);
    // The stroke is centred on the edge, so half of it lies outside the radius and a caller's
    // image needs room for it. The floor of 0.7 applies below radius 14.
    canvas.setPen(QPen(rim, std::max(0.05 * radius, 0.7)));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(centre, radius, radius);
    canvas.restore();
}

void drawStoneMark(QPainter& canvas, StoneMark mark, bool onBlack, qreal cx, qreal cy, qreal r)
{
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    switch (mark) {
    case StoneMark::inserted: {
        const qreal side = 0.52 * r;
        const QRectF square(cx - side / 2, cy - side / 2, side, side);
        // On black the square is filled first and then outlined by the shared drawRect below; on
        // white it is only an outline.
        if (onBlack) {
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(QColor::fromRgba(0xFFE8F1FF));
            canvas.drawRect(square);
            canvas.setBrush(Qt::NoBrush);
            canvas.setPen(QPen(QColor::fromRgba(0xFF2E75B6), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        } else {
            canvas.setPen(QPen(QColor::fromRgba(0xFF1F3864), std::max(0.14 * r, 1.5), Qt::SolidLine, Qt::FlatCap,
                               Qt::MiterJoin));
        }
        canvas.drawRect(square);
        break;
    }
    case StoneMark::seki: {
        const qreal t = 0.46 * r;
        // y grows downwards, so the triangle points up. For r = 20, t is 9.2: the tip is 9.2 above
        // the centre, the base 6.44 below it and 8.28 to each side.
        const QPointF corners[] = {{cx, cy - t}, {cx + 0.9 * t, cy + 0.7 * t}, {cx - 0.9 * t, cy + 0.7 * t}};
        canvas.setPen(QPen(QColor::fromRgba(onBlack ? 0xFFFFFFFF : 0xFF111111), std::max(0.13 * r, 1.5),
                           Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        canvas.drawPolygon(corners, 3);
        break;
    }
    case StoneMark::dead: {
        // Half the extent of the cross: for r = 20 its arms reach 8.4 along each axis, with a
        // stroke of 3.
        const qreal a = 0.42 * r;
        canvas.setPen(QPen(QColor::fromRgba(onBlack ? 0xFFFFF176 : 0xFFCC0000), std::max(0.15 * r, 1.5),
                           Qt::SolidLine, Qt::RoundCap));
        canvas.drawLine(QPointF(cx - a, cy - a), QPointF(cx + a, cy + a));
        canvas.drawLine(QPointF(cx + a, cy - a), QPointF(cx - a, cy + a));
        break;
    }
    }
    canvas.restore();
}
