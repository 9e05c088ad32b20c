#pragma once

#include "engine/board_point.h"
#include "ui/board/board_scene.h"
#include "ui/board/board_sprites.h"
#include "ui/board/image_asset_loader.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// The image board: a photographed 19-line board in five sizes (steps 0 to 4) and four
// colours. Its geometry is measured in pixels of the pictures; every function first holds
// the step within 0 and 4.
class BeautifulGoban {
public:
    static qreal extW(int step);
    static qreal extH(int step);
    // The pixel of line n, across and down.
    static qreal cx(int step, int n);
    static qreal cy(int step, int n);
    static qreal pitchX(int step);
    static qreal pitchY(int step);
    static qreal stoneR(int step);
    // Board picture of `colour` (held within 0 and 3), and the stone pictures, as asset paths.
    static QString bgPath(int step, int colour);
    static QString stonePath(int step, bool white);
    // The point nearest to `pos` in picture pixels; nothing off the board or for any
    // board but 19 lines.
    static std::optional<Pt> hitTest(QPointF pos, int step, int lines);

private:
    static QString _dir(int step);
};

// Paints the image board on a canvas of the picture's size: the board picture (or wood
// while it is missing), the stones (pictures, or drawn stones while they are missing),
// the endgame marks, the last move and the ghost stone. Its board is 19 × 19.
class BeautifulBoardPainter : public BoardScene {
public:
    void paint(QPainter& canvas, QSizeF canvasSize) const;

    int sizeStep = 0;
    QImage boardImage;
    QImage blackStoneImage;
    QImage whiteStoneImage;

private:
    mutable BoardSprites _sprites;
};

// The image board as a widget. It loads its pictures from the assets without blocking:
// until a picture arrives (and when it cannot be read) the board is wood with drawn
// stones, and after a change of size or colour the old picture stays until the new one
// is there. It paints the picture's canvas scaled to its own size (see BeautyFit).
class BeautifulBoardView : public QWidget {
    Q_OBJECT
public:
    explicit BeautifulBoardView(int sizeStep = 0, int boardColor = 0, QWidget* parent = nullptr,
                                const QString& assetRoot = QStringLiteral(":/"));

    int sizeStep() const { return _painter.sizeStep; }
    int boardColor() const { return _boardColor; }
    void setSizeStep(int step);
    void setBoardColor(int colour);
    void setBoard(QList<int> board);
    void setGhost(std::optional<Pt> ghost);
    void setGhostColor(int colour);
    void setGhostOpacity(std::optional<int> opacity);
    void setLastIndex(int index);
    void setDead(QSet<int> dead);
    void setInserted(QSet<int> inserted);
    void setSeki(QSet<int> seki);

    // The point under `pos`, a position in this widget.
    std::optional<Pt> hitTest(QPointF pos) const;
    // The picture's size at this step.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Replacing a listener drops the load it waited for.
    void resolve(std::unique_ptr<QObject>& listener, QImage& target, const QString& path);
    void resolveBoard();
    void resolveStones();

    ImageAssetLoader _loader;
    BeautifulBoardPainter _painter;
    int _boardColor = 0;
    std::unique_ptr<QObject> _boardListener;
    std::unique_ptr<QObject> _blackListener;
    std::unique_ptr<QObject> _whiteListener;
};

// Shows its child at a natural size, shrunk to the space it is given (never enlarged) and
// centred; the child is stretched to that box, so it keeps its proportions.
class BeautyFit : public QWidget {
    Q_OBJECT
public:
    BeautyFit(QWidget* child, QSizeF naturalSize, QWidget* parent = nullptr);

    void setNaturalSize(QSizeF naturalSize);
    QSize sizeHint() const override;

    // The scale for `natural` in `available`: the smaller of the two ratios, an unbounded
    // or undefined dimension counting 1, held at 1 when above 1 or not above 0.
    static qreal scale(QSizeF available, QSizeF natural);
    // The child's box, centred in `available`.
    static QRectF box(QSizeF available, QSizeF natural);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* _child;
    QSizeF _natural;
};
