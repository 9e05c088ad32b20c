/*
 * Draws marks, then move numbers, then the dragged range, so each lies over the one before. Every
 * position comes from centre() and the sizes of signs and text follow pitch(), which both take the
 * image board's geometry when style is set and otherwise work from the canvas width. Keeping those
 * two in step keeps the layer on the lines of the board below.
 */
#include "ui/study/kt_overlay_painter.h"

#include "ui/board/beautiful_board.h"
#include "ui/board/board_geometry.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>

namespace {

constexpr QRgb kOverlayRed = 0xFFD00000;
constexpr QRgb kOverlayOnEmpty = 0xFF222222;
constexpr QRgb kRangeFill = 0x332E7D32;
constexpr QRgb kRangeLine = 0xAA2E7D32;

QFont overlayFont(qreal pixels)
{
    QFont font;
    font.setBold(true);
    // Qt refuses a pixel size of zero or less, which a tiny canvas could otherwise give.
    font.setPixelSize(std::max(1, qRound(pixels)));
    return font;
}

// Bold text whose box is centred on the point.
void overlayText(QPainter& canvas, const QString& text, QPointF at, const QFont& font, const QColor& colour)
{
    canvas.setFont(font);
    canvas.setPen(colour);
    // A font of 10 pixels gets a box of 48 a side; longer text runs over it evenly, as clipping is
    // off.
    const qreal room = 4.0 * font.pixelSize() + 8;
    canvas.drawText(QRectF(at.x() - room / 2, at.y() - room / 2, room, room), Qt::AlignCenter | Qt::TextDontClip,
                    text);
}

}  // namespace

bool KtOverlayPainter::_onBoard(int index) const
{
    return size > 0 && index >= 0 && index < size * size;
}

int KtOverlayPainter::_stone(int index) const
{
    // A board list shorter than the grid reads as empty points. Negative indices are not caught
    // here, so paint() asks _onBoard() first.
    return index < board.size() ? board[index] : 0;
}

qreal KtOverlayPainter::pitch(QSizeF canvasSize) const
{
    // The image board's pitch may differ across and down; the smaller one keeps a sign within its
    // point both ways.
    if (style)
        return std::min(BeautifulGoban::pitchX(*style), BeautifulGoban::pitchY(*style));
    return BoardGeometry(canvasSize.width(), size).pitch;
}

QPointF KtOverlayPainter::centre(int x, int y, QSizeF canvasSize) const
{
    if (style)
        return {BeautifulGoban::cx(*style, x), BeautifulGoban::cy(*style, y)};
    return BoardGeometry(canvasSize.width(), size).point(x, y);
}

void KtOverlayPainter::paint(QPainter& canvas, QSizeF canvasSize) const
{
    if (size < 2)
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    const qreal p = pitch(canvasSize);
    // On a board of 19, index 42 is x = 4, y = 2.
    const auto at = [&](int index) { return centre(index % size, index / size, canvasSize); };

    const qreal r = 0.3 * p;
    const QFont signFont = overlayFont(0.62 * p);
    const QFont labelFont = overlayFont(0.6 * p);
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        const int index = it.key();
        if (!_onBoard(index))
            continue;
        const int stone = _stone(index);
        // The colour contrasts with what lies below: white on a black stone, black on a white one,
        // dark grey on an empty point. A selected mark turns red whatever is below.
        QColor colour = stone == 1 ? Qt::white : stone == 2 ? Qt::black : QColor::fromRgba(kOverlayOnEmpty);
        if (redMarks.contains(index))
            colour = QColor::fromRgba(kOverlayRed);
        const QPointF c = at(index);
        const QString& kind = it->kind;
        // Set for each mark anew, because a triangle or a text before it leaves another pen or
        // brush behind.
        canvas.setPen(QPen(colour, 2));
        canvas.setBrush(Qt::NoBrush);
        if (kind == u"CR") {
            canvas.drawEllipse(c, r, r);
        } else if (kind == u"SQ") {
            canvas.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        } else if (kind == u"TR") {
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(colour);
            // y grows downwards, so the tip is below the centre: at a pitch of 30 it lies 9 below
            // and the base 7.2 above.
            canvas.drawPolygon(QPolygonF{QPointF(c.x(), c.y() + r), QPointF(c.x() - r, c.y() - 0.8 * r),
                                         QPointF(c.x() + r, c.y() - 0.8 * r)});
        } else if (kind == u"MA") {
            canvas.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
            canvas.drawLine(QPointF(c.x() + r, c.y() - r), QPointF(c.x() - r, c.y() + r));
        } else if (kind == u"ST") {
            overlayText(canvas, QStringLiteral("※"), c, signFont, colour);
        } else if (kind == u"SH") {
            overlayText(canvas, QStringLiteral("#"), c, signFont, colour);
        } else if (kind == u"LB") {
            overlayText(canvas, it->label, c, labelFont, colour);
        }
    }

    const QFont small = overlayFont(0.42 * p);
    const QFont large = overlayFont(0.5 * p);
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const int index = it.key();
        if (!_onBoard(index))
            continue;
        const QColor colour = redNumbers.contains(index) ? QColor::fromRgba(kOverlayRed)
            : _stone(index) == 1                         ? QColor(Qt::white)
                                                         : QColor(Qt::black);
        // Three digits need the smaller font: 99 is drawn at half the pitch, 100 at 0.42 of it.
        overlayText(canvas, QString::number(it.value()), at(index), it.value() < 100 ? large : small, colour);
    }

    if (rect.size() == 4) {
        const QPointF from = centre(rect[0], rect[1], canvasSize);
        const QPointF to = centre(rect[2], rect[3], canvasSize);
        // Half a pitch is added on each side so that the corner points are covered whole. With a
        // pitch of 30, centres (60, 60) and (120, 90) give an area from (45, 45) to (135, 105),
        // and a range of one point still gives a square.
        const QRectF area(QPointF(from.x() - p / 2, from.y() - p / 2), QPointF(to.x() + p / 2, to.y() + p / 2));
        canvas.fillRect(area, QColor::fromRgba(kRangeFill));
        canvas.setPen(QPen(QColor::fromRgba(kRangeLine), 2));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(area);
    }
    canvas.restore();
}
