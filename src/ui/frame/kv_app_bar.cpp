/*
 * Builds a page's top bar as a single row: the title takes all free width, so the back arrow
 * stands before it and trailing widgets are pushed to the right edge. The icons are drawn by code
 * on 48 × 48 pixmaps instead of being loaded, and the button that shows one sets the size. The
 * bar's own arrow and the outlined back button share one drawing.
 */
#include "ui/frame/kv_app_bar.h"

#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int barHeight = 56;

// A left-pointing arrow in the bar's text colour.
QIcon backArrowIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(kv_theme::appBarForeground), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(12, 24), QPointF(38, 24));
    // From the upper barb to the tip at x = 11 and on to the lower barb, each 13 units from the
    // shaft at y = 24.
    const QPointF head[] = {{24, 11}, {11, 24}, {24, 37}};
    painter.drawPolyline(head, 3);
    return QIcon(pixmap);
}

}  // namespace

KvAppBar::KvAppBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    kv_theme::paintAsAppBar(this);
    setFixedHeight(barHeight);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(16, 0, 8, 0);
    _row->setSpacing(8);
    _title = new QLabel(title, this);
    // Plain text, so that a title containing markup characters appears as written.
    _title->setTextFormat(Qt::PlainText);
    QFont font = _title->font();
    font.setPointSizeF(font.pointSizeF() + 4);
    _title->setFont(font);
    _row->addWidget(_title, 1);
}

QString KvAppBar::title() const
{
    return _title->text();
}

void KvAppBar::setTitle(const QString& title)
{
    _title->setText(title);
}

QToolButton* KvAppBar::addBackArrow()
{
    // A second call gets the existing arrow, so there is never a second one, nor a second
    // connection that would go back twice on one click.
    if (_back)
        return _back;
    _back = new QToolButton(this);
    _back->setIcon(backArrowIcon());
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(24, 24));
    connect(_back, &QToolButton::clicked, this, [this] {
        // Looked up at the click, not when the arrow is made, so the bar can be built before it is
        // placed under a navigator.
        if (KvNavigator* navigator = KvNavigator::of(this))
            navigator->maybePop();
    });
    _row->insertWidget(0, _back);
    return _back;
}

QToolButton* KvAppBar::addTextAction(const QString& text)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setAutoRaise(true);
    addTrailing(button);
    return button;
}

void KvAppBar::addTrailing(QWidget* widget)
{
    // The bar becomes the parent and deletes the widget along with itself.
    widget->setParent(this);
    _row->addWidget(widget);
}

QPushButton* KvAppBar::outlinedBackButton(const QString& label)
{
    // Made without a parent: it belongs to the caller until a layout or a parent takes it over.
    auto* button = new QPushButton(backArrowIcon(), label);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid white;"
                                         " border-radius: 4px; padding: 4px 10px; }"
                                         "QPushButton:disabled { color: #DDDDDD; border-color: #DDDDDD; }"));
    return button;
}

QIcon KvAppBar::speakerIcon(bool on)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white = Qt::white;
    QPainterPath speaker;
    speaker.moveTo(8, 19);
    speaker.lineTo(16, 19);
    speaker.lineTo(26, 10);
    speaker.lineTo(26, 38);
    speaker.lineTo(16, 29);
    speaker.lineTo(8, 29);
    speaker.closeSubpath();
    painter.fillPath(speaker, white);
    painter.setPen(QPen(white, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    if (on) {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: from
        // −50° over a span of 100° gives a wave open to the left, reaching 50° below and above the
        // horizontal.
        painter.drawArc(QRectF(22, 16, 12, 16), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(22, 10, 20, 28), -50 * 16, 100 * 16);
    } else {
        painter.drawLine(QPointF(31, 18), QPointF(42, 30));
        painter.drawLine(QPointF(42, 18), QPointF(31, 30));
    }
    return QIcon(pixmap);
}

QIcon KvAppBar::refreshIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // Starts at 60° and runs 290° counter-clockwise to 350°, which leaves a gap of 70° at the
    // upper right; the head below sits on the 60° end.
    painter.drawArc(QRectF(10, 10, 28, 28), 60 * 16, 290 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF head[] = {{31, 4}, {40, 14}, {27, 17}};
    painter.drawPolygon(head, 3);
    return QIcon(pixmap);
}

QString KvAppBar::flatButtonSheet(const QString& declarations)
{
    // The declarations land inside the first rule, so they must be plain "name: value;" pairs
    // without a selector or braces. The hover colour has its alpha first: 0x33 of 0xff is one
    // fifth white.
    return QStringLiteral("QToolButton { border: none; border-radius: 4px; %1 } QToolButton:hover { background: #33ffffff; }")
        .arg(declarations);
}
