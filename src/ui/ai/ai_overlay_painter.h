#pragma once

#include "ui/ai/ai_frame.h"

#include <QList>
#include <QMap>
#include <QRgb>
#include <QSizeF>

class QPainter;

// The AI's layer over the plain board: candidate discs by rank, move numbers of a line,
// the "？" of a question and the red cross of the move played. The board area fills the
// fields anew for every paint (already turned for the white view); nothing is kept, and
// an index off the board is passed over.
class AiOverlayPainter {
public:
    static constexpr QRgb kFirst = 0xFF1565C0;
    static constexpr QRgb kOther = 0xFF2E7D32;
    static constexpr QRgb kRed = 0xFFC62828;
    static constexpr QRgb kQuestionOnBlack = 0xFFFFEB3B;

    int size = 19;
    // 0 empty, 1 black, 2 white.
    QList<int> board;
    QList<AiMark> marks;
    QMap<int, int> numbers;
    int actual = -1;
    int question = -1;

    // Paints into the square of the canvas's width at its top left, as BoardPainter does.
    void paint(QPainter& canvas, QSizeF canvasSize) const;

    static AiOverlayPainter of(const AiBoardPicture& picture);
};
