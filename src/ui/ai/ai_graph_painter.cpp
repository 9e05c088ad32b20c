#include "ui/ai/ai_graph_painter.h"

#include "util/ai/ai_logic_320.h"

#include <QPainter>

#include <algorithm>

AiGraphPainter::AiGraphPainter(const KvAiResult& result, QString side, int turn)
    : _result(result), _side(std::move(side)), _turn(turn)
{
}

void AiGraphPainter::paint(QPainter& canvas, QSizeF canvasSize) const
{
    const qreal w = canvasSize.width();
    const qreal h = canvasSize.height();
    const qreal mid = h / 2;
    canvas.save();
    canvas.fillRect(QRectF(0, 0, w, h), Qt::white);
    canvas.setPen(QPen(QColor(0xFFB0BEC5), 1));
    canvas.drawLine(QPointF(0, mid), QPointF(w, mid));

    const int last = int(_result.graphWr.size()) - 1;
    if (last < 1) {
        canvas.restore();
        return;
    }
    const auto xOf = [&](int i) { return qreal(i) / last * w; };
    const bool black = _side == u"B";

    // Lead bars: 20 points fill half the height, upwards for the side's lead. They are
    // filled on whole pixels: smoothing three hundred thin bars costs the raster engine
    // several times the whole graph's budget.
    QColor ahead(0xFF1565C0);
    QColor behind(0xFFC62828);
    ahead.setAlpha(64);
    behind.setAlpha(64);
    for (int i = 0; i <= last && i < _result.graphLead.size(); ++i) {
        const std::optional<double> lead = _result.graphLead[i];
        if (!lead)
            continue;
        const double r = std::clamp((black ? *lead : -*lead) / 20, -1.0, 1.0);
        const qreal bar = r * (mid - 2);
        canvas.fillRect(QRectF(QPointF(xOf(i) - 0.8, mid - bar), QPointF(xOf(i) + 0.8, mid)).normalized(),
                        r >= 0 ? ahead : behind);
    }

    // The win-rate line joins the known points (a none leaves no point and no break),
    // smoothed. One stroke per segment, round-capped to close the joins: a single path
    // through a jagged game is rasterized far more slowly.
    canvas.setRenderHint(QPainter::Antialiasing);
    const QList<QPointF> points = ai_logic_320::kvAiGraphPoints(_result, _side);
    QPen line(QColor(0xFF1C1C1C), 1.6);
    line.setCapStyle(Qt::RoundCap);
    canvas.setPen(line);
    const auto placed = [&](const QPointF& p) { return QPointF(p.x() * w, h - p.y() * h); };
    for (qsizetype i = 1; i < points.size(); ++i)
        canvas.drawLine(placed(points[i - 1]), placed(points[i]));

    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor(0xFFC62828));
    for (const int m : _result.bad) {
        const qreal x = xOf(m);
        const QPointF corners[3] = {{x - 4, 1}, {x + 4, 1}, {x, 8}};
        canvas.drawPolygon(corners, 3);
    }
    canvas.setBrush(QColor(0xFF1E88E5));
    for (const int m : _result.good)
        canvas.drawEllipse(QPointF(xOf(m), h - 5), 3.5, 3.5);

    const qreal x = xOf(std::clamp(_turn, 0, last));
    canvas.setPen(QPen(QColor(0xFFFF8F00), 1.2));
    canvas.drawLine(QPointF(x, 0), QPointF(x, h));
    canvas.restore();
}
