#pragma once

#include "ui/board/board_drawing.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRgb>
#include <QSize>
#include <QSizeF>

#include <cmath>
#include <functional>

class QPainter;

// Places logical coordinates on the device's pixel grid: a board point lands on a pixel
// centre, so the lines through it stay crisp and the stone on it sits exactly on them.
struct PixelGrid {
    qreal sx = 1;  // device pixels per logical pixel, across
    qreal sy = 1;  // and down
    // The epsilon keeps 375.99999 (a sum of pitches) on the pixel of 376.
    qreal snapX(qreal x) const { return std::floor(x * sx + 1e-6) + 0.5; }
    qreal snapY(qreal y) const { return std::floor(y * sy + 1e-6) + 0.5; }
    QPointF snap(QPointF p) const { return {snapX(p.x()), snapY(p.y())}; }
};

// The board's pieces as pixmaps in device pixels: each is rendered once per size (and
// colour, opacity or picture) and blitted unscaled on every later frame. A painter keeps
// one for its lifetime and draws through a Frame.
class BoardSprites {
public:
    class Frame;

private:
    struct Key {
        int kind = 0;
        quint32 variant = 0;
        qint64 radius = 0;  // in 1/64 of a logical pixel
        qint64 scale = 0;   // in 1/64 of a device pixel
        qint64 source = 0;  // the picture's cache key, or the opacity in 1/1000
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.kind, k.variant, k.radius, k.scale, k.source);
        }
    };
    struct Cover {
        qint64 key = 0;
        QSizeF logical;
        QSize size;  // in device pixels
        QPixmap pixmap;
    };

    QHash<Key, QPixmap> _pieces;
    Cover _cover;  // one only: a cover is as large as the board
};

class BoardSprites::Frame {
public:
    // Switches `canvas` to device pixels until the frame ends. Boards are drawn with a
    // translation and a scale, never rotated.
    Frame(QPainter& canvas, BoardSprites& sprites);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Covers the canvas from its top left over `size` with what `render` draws in device
    // pixels, rendered again only when `key` or the size changes.
    void cover(QSizeF size, qint64 key, const std::function<void(QPainter& device, const PixelGrid& grid)>& render);
    void stone(QPointF centre, int colour, qreal radius, qreal opacity);
    // A stone picture stretched over the square of side 2 × radius.
    void picture(QPointF centre, const QImage& image, qreal radius, qreal opacity);
    // The endgame marks a stone carries, in the one order both boards draw them: the
    // inserted square, then the seki triangle, then the dead cross on top.
    void marks(QPointF centre, bool onBlack, qreal radius, bool inserted, bool seki, bool dead);
    void dot(QPointF centre, qreal radius, QRgb colour);

    // The canvas in device pixels, where a logical point lands on it (snapped to a pixel
    // centre, or exactly), and the grid, for what is drawn anew on each frame.
    QPainter& device() { return _canvas; }
    QPointF at(QPointF logical) const { return _origin + _grid.snap(logical); }
    QPointF exact(QPointF logical) const { return _origin + QPointF(logical.x() * _grid.sx, logical.y() * _grid.sy); }
    const PixelGrid& grid() const { return _grid; }

private:
    void mark(QPointF centre, StoneMark mark, bool onBlack, qreal radius);
    const QPixmap& piece(const Key& key, qreal extent, const std::function<void(QPainter&)>& render);
    void blit(QPointF centre, const QPixmap& pixmap);
    Key key(int kind, quint32 variant, qreal radius, qint64 source) const;

    QPainter& _canvas;
    BoardSprites& _sprites;
    PixelGrid _grid;
    QPointF _origin;  // the device pixel of the logical origin, whole
};
