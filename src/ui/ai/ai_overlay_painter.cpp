#include "ui/ai/ai_overlay_painter.h"

#include "ui/board/board_geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Bold text laid out, then moved by half its width and height onto the point.
void aiCentredText(QPainter& canvas, const QString& text, QPointF at, qreal pixels, QRgb colour)
{
    QFont font = canvas.font();
    font.setBold(true);
    font.setPixelSize(std::max(1, qRound(pixels)));
    const QFontMetricsF metrics(font);
    canvas.setFont(font);
    canvas.setPen(QColor::fromRgba(colour));
    const qreal w = metrics.horizontalAdvance(text);
    canvas.drawText(QPointF(at.x() - w / 2, at.y() - metrics.height() / 2 + metrics.ascent()), text);
}

}  // namespace

AiOverlayPainter AiOverlayPainter::of(const AiBoardPicture& picture)
{
    AiOverlayPainter overlay;
    overlay.size = picture.size;
    overlay.board = picture.board;
    overlay.marks = picture.marks;
    overlay.numbers = picture.numbers;
    overlay.actual = picture.actual;
    overlay.question = picture.focus;
    return overlay;
}

void AiOverlayPainter::paint(QPainter& canvas, QSizeF canvasSize) const
{
    if (size < 2 || !(canvasSize.width() > 0))
        return;
    const BoardGeometry geo(canvasSize.width(), size);
    const qreal d = geo.pitch;
    const auto stone = [&](int i) { return i < board.size() ? board[i] : 0; };
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);

    for (const AiMark& mark : marks) {
        if (!geo.holds(mark.point))
            continue;
        QColor fill = QColor::fromRgba(mark.rank == 1 ? kFirst : kOther);
        fill.setAlpha(217);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(fill);
        const QPointF c = geo.centre(mark.point);
        canvas.drawEllipse(c, 0.42 * d, 0.42 * d);
        aiCentredText(canvas, QString::number(mark.rank), c, 0.5 * d, 0xFFFFFFFF);
    }
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        if (!geo.holds(it.key()))
            continue;
        aiCentredText(canvas, QString::number(it.value()), geo.centre(it.key()), (it.value() < 10 ? 0.5 : 0.42) * d,
                      stone(it.key()) == 1 ? 0xFFFFFFFF : 0xFF000000);
    }
    if (geo.holds(question))
        aiCentredText(canvas, u"？"_s, geo.centre(question), 0.55 * d, stone(question) == 1 ? kQuestionOnBlack : kRed);
    if (geo.holds(actual)) {
        const QPointF c = geo.centre(actual);
        const qreal a = 0.3 * d;
        canvas.setPen(QPen(QColor::fromRgba(kRed), std::max(0.1 * d, 1.5), Qt::SolidLine, Qt::RoundCap));
        canvas.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        canvas.drawLine(c + QPointF(a, -a), c + QPointF(-a, a));
    }
    canvas.restore();
}
