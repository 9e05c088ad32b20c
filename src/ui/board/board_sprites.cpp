/*
 * Draws board pieces by rendering each once into a pixmap at device resolution and copying it on
 * later paints. A frame is opened on a painter for one paint, measures its scale and origin, and
 * switches it to device pixels until the frame is destroyed. The cache outlives the frames: one
 * slot for the background and a keyed table for stones, marks, dots and pictures. Callers keep
 * passing logical coordinates and radii, which the frame converts.
 */
#include "ui/board/board_sprites.h"

#include "ui/board/board_drawing.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

enum Kind { kStone, kMark, kDot, kPicture };

// Enough for every size a window passes through while it is resized; past it the cache
// starts again rather than growing.
constexpr qsizetype kMaxPieces = 256;

// Room around a piece's nominal radius for its rim, its strokes and antialiasing.
constexpr qreal kPad = 2;

}  // namespace

BoardSprites::Frame::Frame(QPainter& canvas, BoardSprites& sprites) : _canvas(canvas), _sprites(sprites)
{
    // Read before the reset below, which would lose it. The lengths of the transformed unit
    // vectors give the scale of each axis even under rotation, and the rounded origin keeps the
    // background on whole pixels.
    const QTransform toDevice = canvas.deviceTransform();
    _grid.sx = std::hypot(toDevice.m11(), toDevice.m12());
    _grid.sy = std::hypot(toDevice.m21(), toDevice.m22());
    _origin = QPointF(std::round(toDevice.dx()), std::round(toDevice.dy()));
    canvas.save();
    // What stays after a reset is the device's own scale (high-DPI screens); undoing it
    // leaves the canvas in device pixels.
    canvas.resetTransform();
    canvas.setWorldTransform(canvas.deviceTransform().inverted());
}

BoardSprites::Frame::~Frame()
{
    // Gives the caller its transform back, so the frame must end before the painter does.
    _canvas.restore();
}

BoardSprites::Key BoardSprites::Frame::key(int kind, quint32 variant, qreal radius, qint64 source) const
{
    // Radius and scale are kept in 64ths, so tiny floating-point differences reuse a piece: radius
    // 16 becomes 1024. The source separates what the other fields cannot, such as opacity or the
    // image used.
    return {kind, variant, qRound64(radius * 64), qRound64(_grid.sx * 64), source};
}

void BoardSprites::Frame::cover(QSizeF size, qint64 key,
                                const std::function<void(QPainter& device, const PixelGrid& grid)>& render)
{
    const QSize device(qRound(size.width() * _grid.sx), qRound(size.height() * _grid.sy));
    if (device.isEmpty())
        return;
    Cover& cover = _sprites._cover;
    // Only one background is kept. The logical size is compared too, because different logical
    // sizes can round to the same device size while the lines fall differently.
    if (cover.pixmap.isNull() || cover.key != key || cover.size != device || cover.logical != size) {
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is moved into the pixmap.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            render(p, _grid);
        }
        cover = {key, size, device, QPixmap::fromImage(std::move(image))};
    }
    _canvas.drawPixmap(_origin.toPoint(), cover.pixmap);
}

// The reference points into the cache, and a later call may clear it, so it is for immediate use.
const QPixmap& BoardSprites::Frame::piece(const Key& key, qreal extent, const std::function<void(QPainter&)>& render)
{
    const auto found = _sprites._pieces.constFind(key);
    if (found != _sprites._pieces.cend())
        return *found;
    if (_sprites._pieces.size() >= kMaxPieces)
        _sprites._pieces.clear();
    // An odd side puts the piece's centre on a pixel centre, where the frame places it.
    const int half = int(std::ceil(extent * _grid.sx));
    const int side = 2 * half + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(half + 0.5, half + 0.5);
        p.scale(_grid.sx, _grid.sx);
        render(p);
    }
    return *_sprites._pieces.insert(key, QPixmap::fromImage(std::move(image)));
}

void BoardSprites::Frame::blit(QPointF centre, const QPixmap& pixmap)
{
    const QPointF c = at(centre);
    // Adding 0.5 and flooring rounds the same way on both sides of zero. A centre at 100.5 with
    // width 37 gives 82, so the piece covers pixels 82 to 118 around pixel 100.
    _canvas.drawPixmap(QPoint(int(std::floor(c.x() - pixmap.width() / 2.0 + 0.5)),
                              int(std::floor(c.y() - pixmap.height() / 2.0 + 0.5))),
                       pixmap);
}

void BoardSprites::Frame::stone(QPointF centre, int colour, qreal radius, qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == 0 || !(radius > 0))
        return;
    // Any value but 1 is white, so all of those share one piece. Opacity is baked into the pixmap
    // and therefore goes into the key, in thousandths.
    const int shade = colour == 1 ? 1 : 2;
    blit(centre, piece(key(kStone, shade, radius, qRound64(opacity * 1000)), radius + kPad,
                       [&](QPainter& p) { drawGoStone(p, shade, 0, 0, radius, opacity); }));
}

void BoardSprites::Frame::mark(QPointF centre, StoneMark mark, bool onBlack, qreal radius)
{
    if (!(radius > 0))
        return;
    // Mark and background share one number: inserted on white is 0, dead on black is 5.
    blit(centre, piece(key(kMark, quint32(mark) * 2 + (onBlack ? 1 : 0), radius, 0), radius + kPad,
                       [&](QPainter& p) { drawStoneMark(p, mark, onBlack, 0, 0, radius); }));
}

void BoardSprites::Frame::marks(QPointF centre, bool onBlack, qreal radius, bool inserted, bool seki, bool dead)
{
    // The order is fixed, so a dead cross lies over the other marks on the same stone.
    if (inserted)
        mark(centre, StoneMark::inserted, onBlack, radius);
    if (seki)
        mark(centre, StoneMark::seki, onBlack, radius);
    if (dead)
        mark(centre, StoneMark::dead, onBlack, radius);
}

void BoardSprites::Frame::dot(QPointF centre, qreal radius, QRgb colour)
{
    if (!(radius > 0))
        return;
    blit(centre, piece(key(kDot, colour, radius, 0), radius + kPad, [&](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor::fromRgba(colour));
             p.drawEllipse(QPointF(0, 0), radius, radius);
         }));
}

void BoardSprites::Frame::picture(QPointF centre, const QImage& image, qreal radius, qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    const int side = qRound(2 * radius * _grid.sx);
    if (image.isNull() || opacity == 0 || side <= 0)
        return;
    // Opacity is left out because it is applied while copying, so a ghost reuses the pixmap of the
    // solid stones. The image's cache key keeps a replaced picture from showing the old piece.
    const Key k = key(kPicture, 0, radius, image.cacheKey());
    auto found = _sprites._pieces.constFind(k);
    if (found == _sprites._pieces.cend()) {
        if (_sprites._pieces.size() >= kMaxPieces)
            _sprites._pieces.clear();
        found = _sprites._pieces.insert(
            k, QPixmap::fromImage(image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    const qreal before = _canvas.opacity();
    // Multiplied so that an opacity already set on the canvas still counts, then put back for the
    // pieces that follow.
    _canvas.setOpacity(before * opacity);
    blit(centre, *found);
    _canvas.setOpacity(before);
}
