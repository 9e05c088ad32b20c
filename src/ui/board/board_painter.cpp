#include "ui/board/board_painter.h"

#include "ui/board/board_drawing.h"
#include "ui/board/board_geometry.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

std::array<int, 3> starLines(int n)
{
    if (n == 9)
        return {2, 4, 6};
    if (n == 13)
        return {3, 6, 9};
    return {3, 9, 15};
}

// Wood, lines and star points: what changes only with the canvas size and the line count.
void paintWood(QPainter& device, const PixelGrid& grid, qreal w, int n)
{
    device.fillRect(QRect(0, 0, device.device()->width(), device.device()->height()), QColor::fromRgba(kvBoardWood));
    if (n < 2)
        return;
    const BoardGeometry geo(w, n);
    // Each line runs from the first line to the last and ends there, flat.
    device.setPen(QPen(QColor::fromRgba(kvBoardLines), 1.4 * grid.sx, Qt::SolidLine, Qt::FlatCap));
    const qreal x0 = grid.snapX(geo.at(0)), x1 = grid.snapX(geo.at(n - 1));
    const qreal y0 = grid.snapY(geo.at(0)), y1 = grid.snapY(geo.at(n - 1));
    for (int i = 0; i < n; ++i) {
        const qreal x = grid.snapX(geo.at(i));
        const qreal y = grid.snapY(geo.at(i));
        device.drawLine(QPointF(x, y0), QPointF(x, y1));
        device.drawLine(QPointF(x0, y), QPointF(x1, y));
    }
    device.setPen(Qt::NoPen);
    device.setBrush(QColor::fromRgba(kvBoardLines));
    const qreal star = 0.008 * w * grid.sx;
    for (int sx : starLines(n))
        for (int sy : starLines(n))
            if (sx < n && sy < n)  // a board smaller than the list shows only the stars on it
                device.drawEllipse(grid.snap(geo.point(sx, sy)), star, star);
}

}  // namespace

BoardPainter::BoardPainter(QList<int> board, int size) : size(size)
{
    this->board = std::move(board);
}

void BoardPainter::paint(QPainter& canvas, QSizeF canvasSize) const
{
    const qreal w = canvasSize.width();
    if (!(w > 0))
        return;
    const int n = size;
    BoardSprites::Frame frame(canvas, _sprites);
    frame.cover(QSizeF(w, w), n, [&](QPainter& device, const PixelGrid& grid) { paintWood(device, grid, w, n); });
    if (n < 2)
        return;

    const BoardGeometry geo(w, n);
    const qreal r = geo.radius();
    // The list may be shorter or longer than the board: only what lies on both is drawn.
    const qsizetype cells = std::min(qsizetype(n) * n, board.size());
    for (qsizetype i = 0; i < cells; ++i) {
        const int g = board[i];
        if (g == 0)
            continue;
        const QPointF c = geo.centre(int(i));
        frame.stone(c, g, r, 1);
        const int index = int(i);
        frame.marks(c, g == 1, r, inserted.contains(index), seki.contains(index), dead.contains(index));
    }
    if (lastIndex >= 0 && lastIndex < cells)
        frame.dot(geo.centre(lastIndex), 0.11 * geo.pitch,
                  board[lastIndex] == 1 ? 0xFFFFFFFF : 0xFF222222);
    if (ghost && ghostOpacity)
        frame.stone(geo.point(ghost->x, ghost->y), ghostColor, r, (100 - *ghostOpacity) / 100.0);
}

std::optional<Pt> BoardPainter::hitTestPoint(QPointF tap, QSizeF canvasSize, int lines)
{
    if (lines < 2)
        return std::nullopt;
    const BoardGeometry geo(canvasSize.width(), lines);
    const qreal column = std::round((tap.x() - geo.margin) / geo.pitch);
    const qreal row = std::round((tap.y() - geo.margin) / geo.pitch);
    // Written so that a NaN (a canvas of no width) answers nothing as well.
    if (!(column >= 0 && column < lines && row >= 0 && row < lines))
        return std::nullopt;
    return Pt{int(column), int(row)};
}
