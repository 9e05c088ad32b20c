#pragma once

#include "ui/board/board_painter.h"

#include <QWidget>

class ReviewScreenState;

// The board of the study screen as it stands until board input arrives: the shown
// position on the plain board, with the marks of its layer over it, square and centred.
class ReviewBoardArea : public QWidget {
    Q_OBJECT
public:
    ReviewBoardArea(ReviewScreenState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReviewScreenState& _state;
    // Keeps its rendered pieces between frames.
    BoardPainter _plain;
};
