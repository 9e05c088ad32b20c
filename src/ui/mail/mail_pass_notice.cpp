/*
 * Draws the pass card and swallows mouse and touch input over its whole area. It starts hidden and
 * only emits tapped() on a press: hiding it again is left to whoever receives the signal.
 */
#include "ui/mail/mail_pass_notice.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

MailPassNotice::MailPassNotice(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // No ground is filled, so what lies beneath stays visible around the card.
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void MailPassNotice::setColour(int colour)
{
    if (colour == _colour)
        return;
    _colour = colour;
    update();
}

bool MailPassNotice::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Accepting the start of a touch brings the rest of that touch here and keeps Qt from making a
    // mouse press of it, which would emit tapped() twice.
    case QEvent::TouchBegin:
        event->accept();
        emit tapped();
        return true;
    case QEvent::MouseButtonRelease:
    // The second press of a double click arrives as this event, so it is swallowed without another
    // tapped().
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void MailPassNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // All measures follow from this unit. An area of 480 × 360 gives 360 / 12 = 30: a stone of 30,
    // a pad of 15 and a card 54 high, 18 below the top.
    const qreal unit = std::clamp(std::min(width(), height()) / 12.0, 18.0, 48.0);
    QFont font = p.font();
    font.setPixelSize(int(unit));
    font.setBold(true);
    const QString word = u"パス"_s;
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(word);
    const qreal stone = unit;
    const qreal pad = unit * 0.5;
    // Three pads: left of the stone, between stone and word, and right of the word.
    const QSizeF card(pad * 3 + stone + textWidth, unit * 1.8);
    const QRectF box(QPointF((width() - card.width()) / 2, unit * 0.6), card);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(box, unit * 0.3, unit * 0.3);
    const QRectF disc(box.left() + pad, box.center().y() - stone / 2, stone, stone);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    p.setBrush(_colour == 1 ? QColor(Qt::black) : QColor(Qt::white));
    p.drawEllipse(disc);
    p.setPen(Qt::black);
    p.setFont(font);
    p.drawText(QRectF(disc.right() + pad, box.top(), textWidth + pad, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               word);
}
