/*
 * Paints a magnified window of the board in two coordinate systems: first the rounded face in
 * logical units, then lines, stones and cross in device pixels through a sprite frame. A single
 * mapping from board point to loupe position serves all of these, so they agree on where a point
 * lies. The sprites stay with the painter between paints, so stones rendered once can be reused.
 */
#include "ui/board/loupe_painter.h"

#include "ui/board/board_drawing.h"

#include <QPainter>
#include <QPen>

namespace {

constexpr QRgb kFace = 0xFFE8BC6A;
constexpr QRgb kCross = 0xFFD00000;

}  // namespace

LoupePainter::LoupePainter(int size, QList<int> board, Pt centre, int colour)
    : size(size), board(std::move(board)), centre(centre), colour(colour)
{
}

void LoupePainter::paint(QPainter& canvas, QSizeF canvasSize) const
{
    const qreal w = canvasSize.width();
    const qreal h = canvasSize.height();
    // Written as a negation so that a NaN extent is turned away along with zero and negative ones.
    if (!(w > 0 && h > 0))
        return;
    constexpr int span = 2 * radius + 1;
    const qreal d = w / span;
    // Where the point (i, j) of the board lies on the loupe.
    const auto place = [&](int i, int j) {
        // With centre.x = 3 and d = 30, i = 3 gives (0 + 2 + 0.5) × 30 = 75, the middle of a loupe
        // 150 wide, and i = 1 gives 15.
        return QPointF((i - centre.x + radius + 0.5) * d, (j - centre.y + radius + 0.5) * d);
    };
    const auto onBoard = [&](int line) { return line >= 0 && line < size; };

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor::fromRgba(kFace));
    canvas.drawRoundedRect(QRectF(0, 0, w, h), 8, 8);
    canvas.restore();

    BoardSprites::Frame frame(canvas, _sprites);
    QPainter& device = frame.device();
    // The restore above dropped the antialiasing hint, so it is set again.
    device.setRenderHint(QPainter::Antialiasing);
    const qreal top = frame.exact({0, 0}).y(), bottom = frame.exact({0, h}).y();
    const qreal left = frame.exact({0, 0}).x(), right = frame.exact({w, 0}).x();
    device.setPen(QPen(QColor::fromRgba(kvBoardLines), 1.6 * frame.grid().sx, Qt::SolidLine, Qt::FlatCap));
    for (int k = -radius; k <= radius; ++k) {
        if (onBoard(centre.x + k)) {
            const qreal x = frame.at(place(centre.x + k, centre.y)).x();
            device.drawLine(QPointF(x, top), QPointF(x, bottom));
        }
        if (onBoard(centre.y + k)) {
            const qreal y = frame.at(place(centre.x, centre.y + k)).y();
            device.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }

    const qreal r = 0.45 * d;
    for (int j = centre.y - radius; j <= centre.y + radius; ++j) {
        for (int i = centre.x - radius; i <= centre.x + radius; ++i) {
            if (!onBoard(i) || !onBoard(j))
                continue;
            // A board list too short for the index, such as the default empty one, simply yields
            // no stone.
            const qsizetype index = qsizetype(j) * size + i;
            if (index < board.size() && board[index] != 0)
                frame.stone(place(i, j), board[index], r, 1);
        }
    }
    const QPointF middle = place(centre.x, centre.y);
    frame.stone(middle, colour, r, 0.6);

    const QPointF c = frame.at(middle);
    const qreal arm = 0.5 * d * frame.grid().sx;
    device.setPen(QPen(QColor::fromRgba(kCross), 2 * frame.grid().sx, Qt::SolidLine, Qt::FlatCap));
    device.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
    device.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
}
