#pragma once

#include "ui/board/board_painter.h"

#include <QList>
#include <QWidget>

// The plain board of the correspondence screens: a square as large as the area allows,
// centred, with the last move marked. It takes no input.
class MailPlainBoard : public QWidget {
public:
    explicit MailPlainBoard(QWidget* parent = nullptr);

    // Shows the position (index x + size × y); a list of another length paints nothing.
    void setPosition(int size, const QList<int>& board, int lastIndex = -1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardPainter _painter;
};
