/*
 * Draws and measures a push button as a line of wrapping text. The layout asks sizeHint() for the
 * one-line width and heightForWidth() for the height at the width it really gives; paintEvent()
 * then uses the same padding and flags, so the measured lines are the painted ones.
 */
#include "ui/ai/ai_row_button.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kPadX = 4;
constexpr int kPadY = 2;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
const QColor kRowInk(0, 0, 0, 222);
const QColor kRowSelected(0xE3, 0xF2, 0xFD);

}  // namespace

AiRowButton::AiRowButton(const QString& text, bool selected, QWidget* parent) : QPushButton(text, parent)
{
    QFont small = font();
    small.setPointSizeF(11.5);
    setFont(small);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);  // what layouts ask of a widget without a layout
    setSizePolicy(policy);
    setProperty("selected", selected);
}

QRect AiRowButton::_textBox(int width) const
{
    // At width 100 the text gets 92; the floor of 1 covers widths of 8 or less. The height is
    // practically unlimited, so no line is lost in measuring.
    return QRect(0, 0, std::max(1, width - 2 * kPadX), QWIDGETSIZE_MAX);
}

QSize AiRowButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * kPadX + 1, metrics.height() + 2 * kPadY};
}

QSize AiRowButton::minimumSizeHint() const
{
    // A few characters a line at the least: Japanese wraps between any two.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("勝率 00")) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

int AiRowButton::heightForWidth(int width) const
{
    return QFontMetrics(font()).boundingRect(_textBox(width), kTextFlags, text()).height() + 2 * kPadY;
}

// The base class is not called, so no button frame or pressed look is drawn.
void AiRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (property("selected").toBool())
        painter.fillRect(rect(), kRowSelected);
    painter.setPen(kRowInk);
    painter.drawText(rect().adjusted(kPadX, kPadY, -kPadX, -kPadY), kTextFlags, text());
}
