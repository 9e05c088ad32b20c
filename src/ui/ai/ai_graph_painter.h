#pragma once

#include "util/ai/kv_ai_result.h"

#include <QSizeF>
#include <QString>

class QPainter;

// The balance graph of an answer, seen from `side` ("B" or "W"): the mid line, a lead bar
// per position, the win-rate line, the worst moves as red marks at the top, the good
// moves as blue dots at the bottom and the shown position as an amber line. It keeps
// nothing between paints; with fewer than two positions only the mid line is drawn.
class AiGraphPainter {
public:
    AiGraphPainter(const KvAiResult& result, QString side, int turn);

    void paint(QPainter& canvas, QSizeF canvasSize) const;

private:
    const KvAiResult& _result;
    QString _side;
    int _turn;
};
