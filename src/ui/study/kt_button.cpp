/*
 * Paints a flat tool button and runs the one action it holds. The constructor leaves it disabled,
 * and setAction() enables it only when given a non-empty function, so the enabled state that
 * paintEvent() reads for the faded look also tells whether there is an action.
 */
#include "ui/study/kt_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont ktButtonFont(QFont font)
{
    font.setBold(true);
    font.setPointSize(12);
    return font;
}

}  // namespace

KtButton::KtButton(const QString& label, QRgb colour, QWidget* parent) : QAbstractButton(parent), _colour(colour)
{
    setText(label);
    setFont(ktButtonFont(font()));
    setEnabled(false);
    // The click reads _action when it happens, so setAction() can swap the action without a new
    // connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_action)
            _action();
    });
}

void KtButton::setAction(std::function<void()> action)
{
    _action = std::move(action);
    setEnabled(bool(_action));
    update();
}

void KtButton::setColour(QRgb colour)
{
    _colour = colour;
    update();
}

QSize KtButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A label 40 wide and 15 high asks for 60 × 27.
    return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 12};
}

void KtButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for the label as well as the face.
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 3, 3);
    painter.fillPath(shape, QColor::fromRgba(_colour));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

KtButton* ktButton(const QString& label, QRgb colour, std::function<void()> action, QWidget* parent)
{
    auto* button = new KtButton(label, colour, parent);
    button->setAction(std::move(action));
    return button;
}
