#pragma once

#include "ui/board/board_painter.h"

#include <QMap>
#include <QWidget>

class ReplayScreenState;

// The replay's board view: a square as wide as the space given (centred in a taller
// one), the plain board with its last move and the record's marks, and the move numbers
// over it while they are shown.
class ReplayBoardArea : public QWidget {
    Q_OBJECT
public:
    // Paints move numbers: bold, white on a black stone and black otherwise, half a pitch
    // high below 100 and 0.42 of it from 100 on, centred on the point.
    struct NumPainter {
        int size = 19;
        QList<int> board;
        QMap<int, int> numbers;
        void paint(QPainter& canvas, double width) const;
        static bool shouldRepaint() { return true; }
    };

    explicit ReplayBoardArea(ReplayScreenState& state, QWidget* parent = nullptr);

    // In one column the square takes its height from its width.
    void setSquareByWidth(bool on);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {480, 480}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A tap goes to the state with its place in the painted square and the square's size.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ReplayScreenState& _state;
    BoardPainter _plain;
    bool _squareByWidth = false;
};
