/*
 * Draws the replay's position in the largest centred square and turns a click into a place within
 * that square. Each paint asks the state for a fresh view, lets BoardPainter draw the board, then
 * lays the move numbers over it. Painting and clicks must use the same side and corner, or a tap
 * would land on another point than the one seen.
 */
#include "ui/replay/replay_board_area.h"

#include "ui/replay/replay_screen_state.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

ReplayBoardArea::ReplayBoardArea(ReplayScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(120, 120);
}

void ReplayBoardArea::setSquareByWidth(bool on)
{
    _squareByWidth = on;
    if (on) {
        // A fixed height sets both minimum and maximum, which is why the other branch has to
        // release both.
        setFixedHeight(std::max(minimumWidth(), width()));
    } else {
        setMinimumHeight(minimumWidth());
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void ReplayBoardArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Changing the height causes another resize event; it stops there because height and width
    // then agree, or because the fixed height is already the minimum.
    if (_squareByWidth && height() != width())
        setFixedHeight(std::max(minimumWidth(), width()));
}

void ReplayBoardArea::paintEvent(QPaintEvent*)
{
    const int size = _state.args().size;
    const int side = std::min(width(), height());
    const ReplayBoardView view = _state._boardView();
    if (side <= 0 || view.board.size() != qsizetype(size) * size)
        return;
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    // In an area of 600 by 480 the side is 480 and the square starts 60 from the left.
    canvas.translate((width() - side) / 2.0, (height() - side) / 2.0);
    _plain.board = view.board;
    _plain.size = size;
    _plain.lastIndex = view.lastIndex;
    _plain.dead = view.dead;
    _plain.inserted = view.inserted;
    _plain.paint(canvas, QSizeF(side, side));
    if (!view.numbers.isEmpty())
        NumPainter{size, view.board, view.numbers}.paint(canvas, side);
}

void ReplayBoardArea::mouseReleaseEvent(QMouseEvent* event)
{
    const int side = std::min(width(), height());
    if (event->button() != Qt::LeftButton || side <= 0)
        return;
    const QPointF corner((width() - side) / 2.0, (height() - side) / 2.0);
    _state._onTapBoard(event->position() - corner, QSizeF(side, side));
}

void ReplayBoardArea::NumPainter::paint(QPainter& canvas, double width) const
{
    // A size of 1 would make the pitch divide by zero.
    if (size < 2)
        return;
    const double margin = 0.06 * width;
    const double pitch = (width - 2 * margin) / (size - 1);
    canvas.save();
    QFont font = canvas.font();
    font.setBold(true);
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const int index = it.key();
        if (index < 0 || index >= size * size)
            continue;
        // For a 19 board 480 wide, the margin is 28.8 and the pitch about 23.47, so numbers below
        // 100 are 12 pixels high and longer ones 10.
        font.setPixelSize(std::max(1, int(std::lround((it.value() < 100 ? 0.5 : 0.42) * pitch))));
        canvas.setFont(font);
        canvas.setPen(index < board.size() && board[index] == 1 ? Qt::white : Qt::black);
        const QPointF centre(margin + (index % size) * pitch, margin + (index / size) * pitch);
        // The box is two pitches wide so that three digits are not cut off, and stays centred on
        // the point.
        const QRectF box(centre.x() - pitch, centre.y() - pitch / 2, 2 * pitch, pitch);
        canvas.drawText(box, Qt::AlignCenter, QString::number(it.value()));
    }
    canvas.restore();
}
