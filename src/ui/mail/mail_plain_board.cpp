/*
 * Keeps a position in a BoardPainter and paints it in the largest centred square; setPosition()
 * stores and asks for a repaint, and paintEvent() does the checking.
 */
#include "ui/mail/mail_plain_board.h"

#include <QPainter>

#include <algorithm>

MailPlainBoard::MailPlainBoard(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MailPlainBoard::setPosition(int size, const QList<int>& board, int lastIndex)
{
    _painter.size = size;
    _painter.board = board;
    _painter.lastIndex = lastIndex;
    update();
}

void MailPlainBoard::paintEvent(QPaintEvent*)
{
    const int side = std::min(width(), height());
    // A size of 9 needs 81 entries; before the first setPosition() or on a mismatch the area stays
    // empty.
    if (side <= 0 || _painter.board.size() != qsizetype(_painter.size) * _painter.size)
        return;
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    // In an area of 400 × 300 the side is 300 and the board moves 50 to the right.
    canvas.translate((width() - side) / 2.0, (height() - side) / 2.0);
    _painter.paint(canvas, QSizeF(side, side));
}
