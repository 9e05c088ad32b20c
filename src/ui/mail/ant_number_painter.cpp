/*
 * Draws the numbers that antNumbers works out for the line, each centred on its board point, with
 * geometry taken from the canvas width alone.
 */
#include "ui/mail/ant_number_painter.h"

#include "net/mail/mail_ant_numbers.h"
#include "ui/board/board_geometry.h"

#include <QFont>
#include <QPainter>

void AntNumberPainter::paint(QPainter& canvas, QSizeF canvasSize) const
{
    const QList<mail_game_core::AntNumber> numbers = mail_game_core::antNumbers(size, board, line, selectedIndex);
    if (numbers.isEmpty() || size < 2)
        return;
    const BoardGeometry g(canvasSize.width(), size);
    QFont font = canvas.font();
    font.setBold(true);
    // Half the pitch, rounded: a pitch of 30 gives 15 pixels. The floor of 1 is there because
    // QFont rejects a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(0.5 * g.pitch))));
    canvas.save();
    canvas.setFont(font);
    for (const mail_game_core::AntNumber& n : numbers) {
        const QPointF centre = g.point(n.point.x, n.point.y);
        // A square one pitch wide around the point, so AlignCenter puts the number on the stone's
        // middle.
        const QRectF cell(centre.x() - g.pitch / 2, centre.y() - g.pitch / 2, g.pitch, g.pitch);
        canvas.setPen(QColor::fromRgba(n.colour));
        canvas.drawText(cell, Qt::AlignCenter, QString::number(n.number));
    }
    canvas.restore();
}
