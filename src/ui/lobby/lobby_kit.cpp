#include "ui/lobby/lobby_kit.h"

#include "ui/frame/kv_elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lobby_kit {

namespace {

constexpr quint32 kKitDisabled = 0xFFB6BEC6;

QString kitCss(quint32 argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

QString kitButtonStyle(quint32 fillColour)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 3px;"
                          " padding: 0 10px; }"
                          "QPushButton:disabled { background: %2; color: white; }")
        .arg(kitCss(fillColour), kitCss(kKitDisabled));
}

}  // namespace

HeadedCard headedCard(QWidget* host, const QString& title)
{
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* frame = card();
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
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
    button->setEnabled(bool(onPress));
    button->setStyleSheet(kitButtonStyle(fillColour));
    // The label always fits.
    button->setMinimumWidth(std::max(40, button->sizeHint().width()));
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
    frame->setObjectName(QStringLiteral("lobbyCard"));
    frame->setStyleSheet(QStringLiteral("QFrame#lobbyCard { background: white; border: 1px solid #BDBDBD; }"));
    return frame;
}

QLabel* telopStrip()
{
    auto* strip = new QLabel;
    strip->setObjectName(QStringLiteral("lobbyTelop"));
    strip->setTextFormat(Qt::PlainText);
    strip->setFixedHeight(26);
    strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont font = strip->font();
    font.setPointSizeF(11);
    strip->setFont(font);
    strip->setStyleSheet(QStringLiteral("QLabel#lobbyTelop { background: white; border: 1px solid #BDBDBD;"
                                        " padding: 0 6px; color: #212121; }"));
    return strip;
}

namespace {

// A banner's strip with a mark of 20 × 20 drawn in white by `mark`.
QWidget* kitBanner(const QString& text, quint32 fillColour, const std::function<void(QPainter&)>& mark)
{
    auto* strip = new QWidget;
    fill(strip, fillColour);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        mark(painter);
    }
    auto* icon = new QLabel;
    icon->setPixmap(pixmap);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("bannerText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return strip;
}

}  // namespace

QWidget* banner(const QString& text, quint32 fillColour)
{
    return kitBanner(text, fillColour, [](QPainter& painter) {
        painter.drawEllipse(QRectF(2, 2, 16, 16));
        painter.drawLine(QPointF(6, 6), QPointF(14, 14));
        painter.drawLine(QPointF(14, 6), QPointF(6, 14));
    });
}

QWidget* actionBanner(const QString& text, quint32 fillColour, const QString& actionLabel,
                      std::function<void()> action)
{
    // An eye: the games are still watched.
    QWidget* strip = kitBanner(text, fillColour, [](QPainter& painter) {
        QPainterPath lid;
        lid.moveTo(1, 10);
        lid.quadTo(10, 1, 19, 10);
        lid.quadTo(10, 19, 1, 10);
        painter.drawPath(lid);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(7, 7, 6, 6));
    });
    QPushButton* button = btn(actionLabel, fillColour, std::move(action));
    QPixmap arrow(16, 16);
    arrow.fill(Qt::transparent);
    {
        QPainter painter(&arrow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour(fillColour), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(3, 8), QPointF(13, 8));
        painter.drawPolyline(QList<QPointF>{{8, 3}, {3, 8}, {8, 13}});
    }
    button->setIcon(QIcon(arrow));
    button->setMinimumWidth(button->sizeHint().width() + 20);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 3px;"
                                         " padding: 0 10px; }")
                              .arg(kitCss(fillColour)));
    static_cast<QHBoxLayout*>(strip->layout())->addWidget(button, 0, Qt::AlignVCenter);
    return strip;
}

void fill(QWidget* widget, quint32 argb)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour(argb));
    widget->setPalette(palette);
}

QList<int> flexEdges(int width, const QList<int>& flex)
{
    qint64 total = 0;
    for (const int f : flex)
        total += qMax(0, f);
    QList<int> edges{0};
    qint64 sum = 0;
    for (const int f : flex) {
        sum += qMax(0, f);
        edges << (total > 0 ? int((qint64(width) * sum + total / 2) / total) : 0);
    }
    return edges;
}

}  // namespace lobby_kit
