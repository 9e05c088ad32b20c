#include "ui/login/login_kit.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QToolButton>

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
