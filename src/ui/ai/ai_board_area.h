#pragma once

#include "ui/board/board_painter.h"

#include <QWidget>

class AiBoardScreenState;

// The AI board's square: the plain board of the shown frame with the AI's layer over it,
// as large as fits and centred (in one column, as tall as it is wide). Each paint reads
// the picture afresh from the state; a touch goes to the state at the moment it lands.
class AiBoardArea : public QWidget {
    Q_OBJECT
public:
    explicit AiBoardArea(AiBoardScreenState& state, QWidget* parent = nullptr);

    void setSquareByWidth(bool on);
    bool hasHeightForWidth() const override { return _squareByWidth; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {480, 480}; }
    // The painted square within the widget.
    QRectF square() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AiBoardScreenState& _state;
    BoardPainter _plain;
    bool _squareByWidth = false;
};
