#include "ui/study/review_board_area.h"

#include "ui/study/kt_overlay_painter.h"
#include "ui/study/review_screen_state.h"

#include <QPainter>

#include <algorithm>

ReviewBoardArea::ReviewBoardArea(ReviewScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ReviewBoardArea::paintEvent(QPaintEvent*)
{
    const int size = _state._sess.size;
    const int side = std::min(width(), height());
    if (side <= 0 || size < 2)
        return;
    QList<int> board = _state._sess.boardAt(_state._seq());
    if (board.size() != size * size)
        board = QList<int>(size * size, 0);

    QPainter canvas(this);
    canvas.translate((width() - side) / 2.0, (height() - side) / 2.0);
    const QSizeF square(side, side);
    _plain.board = board;
    _plain.size = size;
    _plain.paint(canvas, square);

    KtOverlayPainter overlay;
    overlay.size = size;
    overlay.board = board;
    const auto layer = _state._layers.constFind(_state._posKey());
    if (layer != _state._layers.cend())
        overlay.marks = *layer;
    overlay.redMarks = _state._markSel;
    overlay.paint(canvas, square);
}
