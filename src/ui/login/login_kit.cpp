#include "ui/login/login_kit.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace login_kit {

QFont pointFont(const QFont& base, qreal points, bool bold)
{
    QFont font = base;
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(bold);
    // Bold is drawn from the regular Japanese face, so the login page's first paint loads
    // one CJK face and not a second (megabytes more, and its load before the page shows).
    // The face is named first: one found as a fallback would be looked up anew in bold.
    if (bold) {
        font.setFamilies(QApplication::font().families());
        font.setStyleName(QStringLiteral("Regular"));
    }
    return font;
}

QLabel* wrappedText(const QString& text, qreal points)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (points > 0)
        label->setFont(pointFont(label->font(), points));
    return label;
}

namespace {

// A 32-pixel canvas for an icon shown at 16 pixels.
QPixmap kitCanvas()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon infoIcon(const QColor& colour)
{
    QPixmap pixmap = kitCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(14, 7, 4, 4));
    painter.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
    return QIcon(pixmap);
}

QIcon bookIcon(const QColor& colour)
{
    QPixmap pixmap = kitCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(6, 3, 21, 26), 2.5, 2.5);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(10, 23, 15, 3));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(10, 4), QPointF(10, 22));
    return QIcon(pixmap);
}

QIcon documentIcon(const QColor& colour)
{
    QPixmap pixmap = kitCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::white);
    const QPointF page[] = {{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}};
    painter.drawPolygon(page, 5);
    painter.drawPolyline(std::initializer_list<QPointF>({{20, 3}, {20, 9}, {26, 9}}).begin(), 3);
    painter.drawLine(QPointF(11, 15), QPointF(22, 15));
    painter.drawLine(QPointF(11, 20), QPointF(22, 20));
    painter.drawLine(QPointF(11, 25), QPointF(18, 25));
    return QIcon(pixmap);
}

void drawCard(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill,
              const std::optional<QColor>& border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border ? QPen(*border, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The corners' arcs lie in squares of `corner` pixels; a card of the same radius and
    // `small` pixels a side has the same corners, and nothing else of it reaches them.
    const int corner = int(std::ceil(radius + 0.5));
    const int small = 2 * corner + 2;
    if (fill.alpha() != 255 || rect.width() < small || rect.height() < small) {
        painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.restore();
        return;
    }
    // Inside the edges every pixel is wholly the fill.
    painter.fillRect(rect.adjusted(1, corner, -1, -corner), fill);
    painter.fillRect(rect.adjusted(corner, 1, -corner, -1), fill);
    const int along = rect.width() - 2 * corner;
    const int down = rect.height() - 2 * corner;
    // A narrow or small card of the same radius, drawn only within `clip` (and within any
    // clip the caller set).
    const auto partOf = [&painter, radius](const QRect& card, const QRect& clip) {
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.restore();
    };
    if (border) {
        painter.fillRect(QRect(rect.left() + corner, rect.top(), along, 1), *border);
        painter.fillRect(QRect(rect.left() + corner, rect.bottom(), along, 1), *border);
        painter.fillRect(QRect(rect.left(), rect.top() + corner, 1, down), *border);
        painter.fillRect(QRect(rect.right(), rect.top() + corner, 1, down), *border);
    } else {
        // The outline runs half a pixel in, so the edges are partly covered: each is drawn
        // as the edge of a narrow card, which covers its pixels as the whole card would.
        const QRect rows(rect.topLeft(), QSize(rect.width(), small));
        const QRect columns(rect.topLeft(), QSize(small, rect.height()));
        partOf(rows, QRect(rect.left() + corner, rect.top(), along, 1));
        partOf(rows.translated(0, rect.height() - small), QRect(rect.left() + corner, rect.bottom(), along, 1));
        partOf(columns, QRect(rect.left(), rect.top() + corner, 1, down));
        partOf(columns.translated(rect.width() - small, 0), QRect(rect.right(), rect.top() + corner, 1, down));
    }
    const QPoint far(rect.width() - small, rect.height() - small);
    const QPoint near(rect.width() - corner, rect.height() - corner);
    for (const QPoint& at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
        const QPoint cardAt = rect.topLeft() + QPoint(at.x() * far.x(), at.y() * far.y());
        const QPoint cornerAt = rect.topLeft() + QPoint(at.x() * near.x(), at.y() * near.y());
        partOf(QRect(cardAt, QSize(small, small)), QRect(cornerAt, QSize(corner, corner)));
    }
    painter.restore();
}

void makeCompact(QToolButton* button, const QString& text, const QIcon& icon, qreal labelPoints)
{
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(pointFont(button->font(), labelPoints));
}

}  // namespace login_kit
