/*
 * Builds the lobby's styled widgets, mostly without a parent, so the caller has to place them in a
 * layout or give them an owner. Buttons and cards get their colours from a style sheet, labels and
 * strips from the palette. The larger blocks are put together from the smaller: headedCard sets
 * hdr into card, and banner gives bannerStrip a drawn mark. The column split at the end is plain
 * arithmetic and touches no widget.
 */
#include "ui/lobby/lobby_kit.h"

#include "ui/frame/kv_elided_label.h"
#include "ui/frame/kv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lobby_kit {

namespace {

constexpr quint32 kKitDisabled = 0xFFB6BEC6;

// Shared by btn and recolour: a recolour replaces the whole sheet, so the shape, the padding and
// the disabled grey have to come along with the new fill.
QString kitButtonStyle(quint32 fillColour)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 3px;"
                          " padding: 0 10px; }"
                          "QPushButton:disabled { background: %2; color: white; }")
        .arg(kv_theme::css(fillColour), kv_theme::css(kKitDisabled));
}

}  // namespace

// `host` must not have a layout yet, since a widget takes only one.
HeadedCard headedCard(QWidget* host, const QString& title)
{
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* frame = card();
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    // The one-pixel margin keeps the header and the body from painting over the card's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    QLabel* header = hdr(title, 0xFF2B2B2B);
    column->addWidget(header);
    return {header, column};
}

QLabel* elided(const QString& text, Qt::Alignment align, qreal points, bool bold)
{
    auto* label = new KvElidedLabel(text);
    label->setAlignment(align);
    QFont font = label->font();
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    // With the width ignored, a layout may make the label narrower than its text, which is what
    // lets the ellipsis appear.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton* btn(const QString& label, quint32 fillColour, std::function<void()> onPress, bool touch)
{
    auto* button = new QPushButton(label);
    QFont font = button->font();
    font.setPointSizeF(touch ? 13 : 12);
    font.setBold(true);
    button->setFont(font);
    const int height = touch ? 40 : 30;
    button->setFixedHeight(height);
    button->setFocusPolicy(Qt::TabFocus);
    // Tested here, before the callback is moved into the connection below and left unspecified.
    button->setEnabled(bool(onPress));
    // The style comes before the width is measured, because its 10 pixels of padding on each side
    // count in the size hint.
    button->setStyleSheet(kitButtonStyle(fillColour));
    // The label always fits.
    button->setMinimumWidth(std::max(40, button->sizeHint().width()));
    // The button is the connection's context, so the callback is released with it; whatever the
    // callback captures by reference must live as long as the button.
    if (onPress)
        QObject::connect(button, &QPushButton::clicked, button, [onPress = std::move(onPress)] { onPress(); });
    return button;
}

void recolour(QPushButton* button, quint32 fillColour)
{
    button->setStyleSheet(kitButtonStyle(fillColour));
}

QLabel* hdr(const QString& text, quint32 fillColour)
{
    auto* bar = new QLabel(text);
    bar->setTextFormat(Qt::PlainText);
    QFont font = bar->font();
    font.setPointSizeF(11);
    font.setBold(true);
    bar->setFont(font);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    fill(bar, fillColour);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(palette);
    return bar;
}

QWidget* card()
{
    auto* frame = new QFrame;
    // The name limits the style to this one frame. A bare QFrame selector would also match the
    // labels inside, as QLabel derives from QFrame, and give each a border.
    frame->setObjectName(QStringLiteral("lobbyCard"));
    frame->setStyleSheet(QStringLiteral("QFrame#lobbyCard { background: white; border: 1px solid #BDBDBD; }"));
    return frame;
}

QPixmap bannerIcon(const BannerDrawing& draw, qreal ratio)
{
    // At a ratio of 1.5 the pixmap has 30 × 30 real pixels, while the painter still works in 20 ×
    // 20 units once the ratio is set.
    QPixmap mark(QSize(20, 20) * ratio);
    mark.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    draw(painter);
    return mark;
}

BannerStrip bannerStrip(const BannerDrawing& icon, quint32 fillColour, QWidget* trailing)
{
    auto* strip = new QWidget;
    fill(strip, fillColour);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* mark = new QLabel;
    mark->setPixmap(bannerIcon(icon, mark->devicePixelRatioF()));
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    return {strip, label};
}

QWidget* banner(const QString& text, quint32 fillColour)
{
    const BannerStrip made = bannerStrip(
        [](QPainter& painter) {
            // The circle runs from 2 to 18; half of the 2-wide pen lies outside it, so the ink
            // ends at 1 and 19, within the box.
            painter.drawEllipse(QRectF(2, 2, 16, 16));
            painter.drawLine(QPointF(6, 6), QPointF(14, 14));
            painter.drawLine(QPointF(14, 6), QPointF(6, 14));
        },
        fillColour);
    made.text->setText(text);
    return made.strip;
}

void fill(QWidget* widget, quint32 argb)
{
    // A child widget does not paint its palette's window colour unless this is on.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour(argb));
    widget->setPalette(palette);
}

// Gives one edge more than there are weights. Each edge is rounded from the running sum, not from
// the column before, so errors do not add up: width 100 with weights 1, 1, 1 gives 0, 33, 67, 100,
// and the last edge is exactly the width. A negative weight counts as 0, and with no positive
// weight every edge is 0.
QList<int> flexEdges(int width, const QList<int>& flex)
{
    qint64 total = 0;
    for (const int f : flex)
        total += qMax(0, f);
    QList<int> edges{0};
    qint64 sum = 0;
    for (const int f : flex) {
        sum += qMax(0, f);
        // Adding half the total before dividing rounds to the nearest pixel; the product is taken
        // in 64 bits so that large weights do not overflow it.
        edges << (total > 0 ? int((qint64(width) * sum + total / 2) / total) : 0);
    }
    return edges;
}

}  // namespace lobby_kit
