#include "ui/lobby/telop_bar.h"

#include "util/lobby/telop_motion.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPixmap>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTelopHeight = 26;
// The shortest step of the motion.
constexpr qint64 kTelopStepMs = 50;
// The text is drawn once into pictures this wide.
constexpr int kTelopTileWidth = 512;
const QColor kTelopBorder(0xBD, 0xBD, 0xBD);
const QColor kTelopInk(0x21, 0x21, 0x21);

}  // namespace

TelopBar::TelopBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kTelopHeight);
    // The bar paints all of itself: a step of the text repaints the bar, not what lies
    // under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    _tiles.clear();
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

int TelopBar::shownX() const
{
    return int(std::lround(textX()));
}

// The text moves by whole pixels, a step at most as often as a pixel passes and no more
// than 20 times a second, so an idle lobby's loop seldom wakes; a step repaints only
// the part of the bar where the text was and is.
void TelopBar::_tickWhileShown()
{
    if (!_passMs || !isVisible()) {
        _ticker.cancel();
        return;
    }
    const double distance = _textWidth + boxWidth();
    const qint64 step = std::max(kTelopStepMs, qint64(double(*_passMs) / distance));
    if (_ticker.isActive() && step == _stepMs)
        return;
    _stepMs = step;
    _ticker = Clock::current().periodic(step, this, [this] {
        const int x = shownX();
        if (x != _paintedX)
            repaint(_textRect(_paintedX).united(_textRect(x)) & _inner());
    });
}

QRect TelopBar::_inner() const
{
    return rect().adjusted(1, 1, -1, -1);
}

QRect TelopBar::_textRect(int x) const
{
    const QRect inner = _inner();
    return QRect(inner.left() + x, inner.top(), int(std::ceil(_textWidth)) + 1, inner.height());
}

const QPixmap& TelopBar::_tile(int index)
{
    auto found = _tiles.find(index);
    if (found != _tiles.end())
        return found->second;
    const QRect inner = _inner();
    const qreal ratio = devicePixelRatioF();
    QPixmap tile(QSize(kTelopTileWidth, inner.height()) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.setPen(kTelopInk);
    painter.drawStaticText(QPointF(-index * kTelopTileWidth, (inner.height() - _laid.size().height()) / 2.0), _laid);
    return _tiles.emplace(index, std::move(tile)).first->second;
}

void TelopBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect inner = _inner();
    // The frame is the whole bar filled grey with its inside painted over: an outline
    // drawn with a pen leaves device pixels unpainted between it and the inside when a
    // pixel is more than one device pixel, and nothing under the bar is painted first.
    if (!inner.contains(event->rect()))
        painter.fillRect(rect(), kTelopBorder);
    const QRect area = inner & event->rect();
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);
    _paintedX = shownX();
    const int left = inner.left() + _paintedX;
    const int tiles = int(std::ceil(_textWidth / kTelopTileWidth));
    // Pictures that have left the bar go; those in the part to paint are drawn.
    const int firstShown = std::max(0, (inner.left() - left) / kTelopTileWidth);
    const int lastShown = std::min(tiles - 1, (inner.right() - left) / kTelopTileWidth);
    std::erase_if(_tiles, [&](const auto& tile) { return tile.first < firstShown || tile.first > lastShown; });
    const int first = std::max(0, (area.left() - left) / kTelopTileWidth);
    const int last = std::min(tiles - 1, (area.right() - left) / kTelopTileWidth);
    for (int i = first; i <= last && area.right() >= left; ++i)
        painter.drawPixmap(left + i * kTelopTileWidth, inner.top(), _tile(i));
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
