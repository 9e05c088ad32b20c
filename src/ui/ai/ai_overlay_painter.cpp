#include "ui/ai/ai_overlay_painter.h"

#include "ui/board/board_geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Bold text of one size, laid out, then moved by half its width and height onto the
// point. The font and its metrics are made once a paint for each size.
class AiCentred {
public:
    AiCentred(const QFont& base, qreal pixels) : _font(base), _metrics(_font)
    {
        _font.setBold(true);
        _font.setPixelSize(std::max(1, qRound(pixels)));
        _metrics = QFontMetricsF(_font);
    }

    void draw(QPainter& canvas, const QString& text, QPointF at, QRgb colour) const
    {
        canvas.setFont(_font);
        canvas.setPen(QColor::fromRgba(colour));
        const qreal w = _metrics.horizontalAdvance(text);
        canvas.drawText(QPointF(at.x() - w / 2, at.y() - _metrics.height() / 2 + _metrics.ascent()), text);
    }

private:
    QFont _font;
    QFontMetricsF _metrics;
};

// One translucent disc drawn once a paint and stamped at each point: an antialiased
// translucent ellipse costs the rasterizer far more than copying its pixels. It is drawn
// at the canvas's density, so that a dense screen gets a sharp disc, not an enlarged one.
QImage aiDiscStamp(qreal radius, QRgb colour, qreal ratio)
{
    const int side = int(std::ceil(2 * radius * ratio)) + 2;
    QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
    stamp.setDevicePixelRatio(ratio);
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(colour);
    fill.setAlpha(217);  // 0.85 of 255
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(side / 2.0 / ratio, side / 2.0 / ratio), radius, radius);
    return stamp;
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

    const AiCentred large(canvas.font(), 0.5 * d);
    if (!marks.isEmpty()) {
        const qreal ratio = canvas.device()->devicePixelRatioF();
        const QImage first = aiDiscStamp(0.42 * d, kFirst, ratio);
        const QImage other = aiDiscStamp(0.42 * d, kOther, ratio);
        const QPointF half = QPointF(first.width(), first.height()) / (2 * ratio);
        for (const AiMark& mark : marks) {
            if (!geo.holds(mark.point))
                continue;
            const QPointF c = geo.centre(mark.point);
            canvas.drawImage(c - half, mark.rank == 1 ? first : other);
            large.draw(canvas, QString::number(mark.rank), c, 0xFFFFFFFF);
        }
    }
    if (!numbers.isEmpty()) {
        const AiCentred small(canvas.font(), 0.42 * d);
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
            if (geo.holds(it.key()))
                (it.value() < 10 ? large : small)
                    .draw(canvas, QString::number(it.value()), geo.centre(it.key()),
                          stone(it.key()) == 1 ? 0xFFFFFFFF : 0xFF000000);
        }
    }
    if (geo.holds(question))
        AiCentred(canvas.font(), 0.55 * d)
            .draw(canvas, u"？"_s, geo.centre(question), stone(question) == 1 ? kQuestionOnBlack : kRed);
    if (geo.holds(actual)) {
        const QPointF c = geo.centre(actual);
        const qreal a = 0.3 * d;
        canvas.setPen(QPen(QColor::fromRgba(kRed), std::max(0.1 * d, 1.5), Qt::SolidLine, Qt::RoundCap));
        canvas.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        canvas.drawLine(c + QPointF(a, -a), c + QPointF(-a, a));
    }
    canvas.restore();
}
