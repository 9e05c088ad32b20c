/*
 * Shows the board picture and hands presses on, with square() as the one geometry for both.
 * paintEvent moves the canvas to that square and lays the AI's marks over the plain board.
 * mousePressEvent subtracts the same corner, so a press is measured from where the painting began.
 */
#include "ui/ai/ai_board_area.h"

#include "ui/ai/ai_board_screen_state.h"
#include "ui/ai/ai_overlay_painter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

AiBoardArea::AiBoardArea(AiBoardScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 160);
}

void AiBoardArea::setSquareByWidth(bool on)
{
    if (on == _squareByWidth)
        return;
    _squareByWidth = on;
    if (on)
        setFixedHeight(std::max(minimumWidth(), width()));
    else {
        // setFixedHeight pinned both the minimum and the maximum, so both are released.
        setMinimumHeight(minimumWidth());
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

void AiBoardArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Setting the height brings another resize event; the comparison ends that chain once both
    // sides agree.
    if (_squareByWidth && height() != width())
        setFixedHeight(std::max(minimumWidth(), width()));
}

QRectF AiBoardArea::square() const
{
    // A widget of 500 by 480 gives a side of 480 at (10, 0).
    const qreal side = std::min(width(), height());
    return {(width() - side) / 2.0, (height() - side) / 2.0, side, side};
}

void AiBoardArea::paintEvent(QPaintEvent*)
{
    const QRectF box = square();
    if (box.width() <= 0)
        return;
    const AiBoardPicture picture = _state._boardArea();
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(box.topLeft());
    _plain.board = picture.board;
    _plain.size = picture.size;
    _plain.lastIndex = picture.lastIndex;
    _plain.paint(canvas, box.size());
    AiOverlayPainter::of(picture).paint(canvas, box.size());
}

void AiBoardArea::mousePressEvent(QMouseEvent* event)
{
    const QRectF box = square();
    if (event->button() != Qt::LeftButton || box.width() <= 0)
        return;
    _state._onTap(event->position() - box.topLeft(), box.size());
}
