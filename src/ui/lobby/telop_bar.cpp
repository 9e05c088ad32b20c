#include "ui/lobby/telop_bar.h"

#include "util/lobby/telop_motion.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTelopHeight = 26;
constexpr qint64 kTelopFrameMs = 16;
const QColor kTelopBorder(0xBD, 0xBD, 0xBD);
const QColor kTelopInk(0x21, 0x21, 0x21);

}  // namespace

TelopBar::TelopBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kTelopHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont small = font();
    small.setPointSizeF(11);
    setFont(small);
    _laid.setTextFormat(Qt::PlainText);
}

TelopBar::~TelopBar() = default;

void TelopBar::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    _layOut();
    _sync();
    update();
}

void TelopBar::setSpeed(double pixelsPerSecond)
{
    _speed = pixelsPerSecond;
    _sync();
}

double TelopBar::boxWidth() const
{
    return std::max(0, width() - 2);
}

double TelopBar::value() const
{
    if (!_passMs || *_passMs <= 0)
        return 0;
    const qint64 into = (Clock::current().monotonicMs() - _startMs) % *_passMs;
    return double(into < 0 ? into + *_passMs : into) / double(*_passMs);
}

double TelopBar::textX() const
{
    return _passMs ? room_lobby_screen::telopOffset(value(), _textWidth, boxWidth()) : 0.0;
}

void TelopBar::_layOut()
{
    // One line: line breaks of a server's text read as blanks.
    QString line = _text;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    _laid.setText(line);
    _laid.prepare(QTransform(), font());
    _textWidth = line.isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(line);
}

void TelopBar::_sync()
{
    const std::optional<qint64> pass = room_lobby_screen::telopPassMs(_textWidth, boxWidth(), _speed);
    if (!pass) {
        _passMs.reset();
        _ticker.cancel();
        return;
    }
    const qint64 now = Clock::current().monotonicMs();
    if (!_passMs) {
        // Starts from the right edge.
        _startMs = now;
    } else if (*pass != *_passMs) {
        // The same place in the pass, at the new pace.
        _startMs = now - qint64(std::llround(value() * double(*pass)));
    }
    _passMs = pass;
    _tickWhileShown();
}

void TelopBar::_tickWhileShown()
{
    if (_passMs && isVisible() && !_ticker.isActive())
        _ticker = Clock::current().periodic(kTelopFrameMs, this, [this] { update(); });
}

void TelopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(kTelopBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.setClipRect(inner);
    painter.setPen(kTelopInk);
    const double y = inner.top() + (inner.height() - _laid.size().height()) / 2.0;
    painter.drawStaticText(QPointF(inner.left() + textX(), y), _laid);
}

void TelopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _sync();
}

void TelopBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _tickWhileShown();
}

void TelopBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _ticker.cancel();
}
