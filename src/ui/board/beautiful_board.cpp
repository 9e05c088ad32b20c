/*
 * Turns board lines into pixels of the board pictures and back, paints a position over them and
 * shows it in a widget. One table of measurements per step feeds the geometry functions, the asset
 * paths, the painter and the hit test, so they agree as long as they read the same step. The
 * view's setters write into the painter's fields and ask for a repaint, while pictures arrive
 * later through a listener and trigger their own. Painting and hit testing both work in picture
 * pixels, with the view converting to and from its own size. The fitting widget at the end only
 * places a child and knows nothing of boards.
 */
#include "ui/board/beautiful_board.h"

#include "ui/board/board_drawing.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLines = 19;

// Measured on the pictures: their size, the pixel of line 0, the distance from line 0 to
// line 18, and the stone diameter.
struct Step {
    int width, height;
    int originX, originY;
    int spanX, spanY;
    int diameter;
};

// The index is the step, and stepOf clamps to 4, so adding or removing an entry means changing
// every clamp of a step too. Width and height also name the asset folder.
constexpr Step kSteps[] = {
    {558, 586, 15, 16, 528, 553, 32},
    {649, 681, 19, 19, 611, 642, 40},
    {717, 755, 21, 22, 675, 711, 40},
    {796, 838, 22, 24, 751, 788, 45},
    {895, 940, 26, 27, 842, 885, 50},
};

const Step& stepOf(int step)
{
    return kSteps[std::clamp(step, 0, 4)];
}

// The nearest line to `offset` from line 0, or -1 off the board.
int nearestLine(qreal offset, qreal pitch)
{
    const qreal line = std::round(offset / pitch);
    return line >= 0 && line <= kLines - 1 ? int(line) : -1;
}

}  // namespace

qreal BeautifulGoban::extW(int step)
{
    return stepOf(step).width;
}

qreal BeautifulGoban::extH(int step)
{
    return stepOf(step).height;
}

qreal BeautifulGoban::cx(int step, int n)
{
    return stepOf(step).originX + n * pitchX(step);
}

qreal BeautifulGoban::cy(int step, int n)
{
    return stepOf(step).originY + n * pitchY(step);
}

qreal BeautifulGoban::pitchX(int step)
{
    // 19 lines have 18 gaps; the divisor is a floating-point number because the span is an int and
    // the fraction must survive.
    return stepOf(step).spanX / 18.0;
}

qreal BeautifulGoban::pitchY(int step)
{
    return stepOf(step).spanY / 18.0;
}

qreal BeautifulGoban::stoneR(int step)
{
    return stepOf(step).diameter / 2.0;
}

QString BeautifulGoban::_dir(int step)
{
    const Step& s = stepOf(step);
    return QStringLiteral("%1_%2").arg(s.width).arg(s.height);
}

QString BeautifulGoban::bgPath(int step, int colour)
{
    const QString dir = _dir(step);
    // Colours count from 0 but the files from 1: step 0 with colour 0 gives
    // assets/img/goban/558_586/558_586_01.jpg. The first arg fills both %1 places.
    return QStringLiteral("assets/img/goban/%1/%1_0%2.jpg").arg(dir).arg(std::clamp(colour, 0, 3) + 1);
}

QString BeautifulGoban::stonePath(int step, bool white)
{
    return QStringLiteral("assets/img/goban/%1/goishi_%2.png").arg(_dir(step), white ? u"w" : u"b");
}

std::optional<Pt> BeautifulGoban::hitTest(QPointF pos, int step, int lines)
{
    if (lines != kLines)
        return std::nullopt;
    const Step& s = stepOf(step);
    const int column = nearestLine(pos.x() - s.originX, pitchX(step));
    const int row = nearestLine(pos.y() - s.originY, pitchY(step));
    if (column < 0 || row < 0)
        return std::nullopt;
    return Pt{column, row};
}

void BeautifulBoardPainter::paint(QPainter& canvas, QSizeF canvasSize) const
{
    if (canvasSize.isEmpty())
        return;
    // The step is a public field that can be set without the view's clamping, so it is held in
    // range again here.
    const int step = std::clamp(sizeStep, 0, 4);
    // While the frame lives the canvas is in device pixels, so everything below is drawn through
    // the frame, which takes picture coordinates.
    BoardSprites::Frame frame(canvas, _sprites);
    // The key changes when a picture arrives or is replaced, which makes the cached background
    // render again; otherwise the costly smooth scaling is not repeated on each paint.
    frame.cover(canvasSize, boardImage.isNull() ? -1 : boardImage.cacheKey(), [&](QPainter& device, const PixelGrid&) {
        const QRect all(0, 0, device.device()->width(), device.device()->height());
        if (boardImage.isNull())
            device.fillRect(all, QColor::fromRgba(kvBoardWood));
        else
            device.drawImage(all, boardImage.scaled(all.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    });

    const qreal pitch = std::min(BeautifulGoban::pitchX(step), BeautifulGoban::pitchY(step));
    const qreal r = BeautifulGoban::stoneR(step);
    const auto point = [step](int x, int y) { return QPointF(BeautifulGoban::cx(step, x), BeautifulGoban::cy(step, y)); };
    const auto stone = [&](QPointF c, int colour, qreal opacity) {
        // Each colour falls back by itself, so one stone picture may be in use while the other
        // colour is still drawn.
        const QImage& picture = colour == 1 ? blackStoneImage : whiteStoneImage;
        if (picture.isNull())
            frame.stone(c, colour, r, opacity);
        else
            frame.picture(c, picture, r, opacity);
    };

    // The list may be shorter or longer than the board: only what lies on both is drawn.
    const qsizetype cells = std::min<qsizetype>(kLines * kLines, board.size());
    for (qsizetype i = 0; i < cells; ++i) {
        const int g = board[i];
        if (g == 0)
            continue;
        // Index 22 is column 3, row 1.
        const QPointF c = point(int(i % kLines), int(i / kLines));
        stone(c, g, 1);
        const int index = int(i);
        frame.marks(c, g == 1, r, inserted.contains(index), seki.contains(index), dead.contains(index));
    }
    // The bound on cells protects the read of the list, and an empty point gets no dot, since the
    // dot's colour is chosen to contrast with a stone.
    if (lastIndex >= 0 && lastIndex < cells && board[lastIndex] != 0)
        frame.dot(point(lastIndex % kLines, lastIndex / kLines), 0.13 * pitch,
                  board[lastIndex] == 1 ? 0xFFFFFFFF : 0xFF222222);
    // The field holds transparency, so 30 draws the ghost at 0.7. It comes last and lies over
    // stones and marks.
    if (ghost && ghostOpacity)
        stone(point(ghost->x, ghost->y), ghostColor, (100 - *ghostOpacity) / 100.0);
}

BeautifulBoardView::BeautifulBoardView(int sizeStep, int boardColor, QWidget* parent, const QString& assetRoot)
    : QWidget(parent), _loader(assetRoot), _boardColor(std::clamp(boardColor, 0, 3))
{
    // Set directly rather than through the setters, which return early on an unchanged value and
    // would load nothing for step 0 or colour 0. The step must be in place before the paths are
    // built from it.
    _painter.sizeStep = std::clamp(sizeStep, 0, 4);
    resolveBoard();
    resolveStones();
}

void BeautifulBoardView::resolve(std::unique_ptr<QObject>& listener, QImage& target, const QString& path)
{
    // Destroying the previous listener first keeps a slow earlier load from overwriting the
    // picture requested now. The captured target is a field of the painter; the listeners are
    // declared after it and so are destroyed before it.
    listener = std::make_unique<QObject>();
    // A picture that cannot be read leaves the one in use (or the drawn board) as it is.
    _loader.load(path, listener.get()).then(listener.get(), [this, &target](const QImage& image) {
        target = image;
        update();
    });
}

void BeautifulBoardView::resolveBoard()
{
    resolve(_boardListener, _painter.boardImage, BeautifulGoban::bgPath(_painter.sizeStep, _boardColor));
}

void BeautifulBoardView::resolveStones()
{
    resolve(_blackListener, _painter.blackStoneImage, BeautifulGoban::stonePath(_painter.sizeStep, false));
    resolve(_whiteListener, _painter.whiteStoneImage, BeautifulGoban::stonePath(_painter.sizeStep, true));
}

void BeautifulBoardView::setSizeStep(int step)
{
    // Clamping before the comparison makes a request for step 9 at step 4 a no-op instead of a
    // reload.
    step = std::clamp(step, 0, 4);
    if (step == _painter.sizeStep)
        return;
    _painter.sizeStep = step;
    resolveBoard();
    resolveStones();
    // The size hint follows the step, so the layout has to ask again. The repaint then shows the
    // old pictures at the new measurements until the new ones load.
    updateGeometry();
    update();
}

void BeautifulBoardView::setBoardColor(int colour)
{
    colour = std::clamp(colour, 0, 3);
    if (colour == _boardColor)
        return;
    _boardColor = colour;
    // No repaint is needed here: nothing visible changes until the picture arrives, and its
    // continuation calls update().
    resolveBoard();
}

void BeautifulBoardView::setBoard(QList<int> board)
{
    _painter.board = std::move(board);
    update();
}

void BeautifulBoardView::setGhost(std::optional<Pt> ghost)
{
    _painter.ghost = ghost;
    update();
}

void BeautifulBoardView::setGhostColor(int colour)
{
    _painter.ghostColor = colour;
    update();
}

void BeautifulBoardView::setGhostOpacity(std::optional<int> opacity)
{
    // The ghost shows only when both its point and its opacity are set, so clearing either one
    // hides it.
    _painter.ghostOpacity = opacity;
    update();
}

void BeautifulBoardView::setLastIndex(int index)
{
    // An index outside the board, such as -1, shows no dot.
    _painter.lastIndex = index;
    update();
}

void BeautifulBoardView::setDead(QSet<int> dead)
{
    // Flat indices, as in the board list. The painter looks them up only for occupied points, so
    // an index on an empty point shows nothing; the same holds for the other two sets.
    _painter.dead = std::move(dead);
    update();
}

void BeautifulBoardView::setInserted(QSet<int> inserted)
{
    _painter.inserted = std::move(inserted);
    update();
}

void BeautifulBoardView::setSeki(QSet<int> seki)
{
    _painter.seki = std::move(seki);
    update();
}

std::optional<Pt> BeautifulBoardView::hitTest(QPointF pos) const
{
    if (width() <= 0 || height() <= 0)
        return std::nullopt;
    const int step = _painter.sizeStep;
    // Inverse of the scaling in paintEvent; the two must change together. At step 0 in a widget
    // 279 wide, x = 140 becomes 280, and (280 - 15) / 29.33 = 9.03 gives column 9.
    const QPointF picture(pos.x() * BeautifulGoban::extW(step) / width(), pos.y() * BeautifulGoban::extH(step) / height());
    return BeautifulGoban::hitTest(picture, step, kLines);
}

QSize BeautifulBoardView::sizeHint() const
{
    return QSize(qRound(BeautifulGoban::extW(_painter.sizeStep)), qRound(BeautifulGoban::extH(_painter.sizeStep)));
}

void BeautifulBoardView::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const QSizeF picture(BeautifulGoban::extW(_painter.sizeStep), BeautifulGoban::extH(_painter.sizeStep));
    QPainter canvas(this);
    // The axes scale separately, so the picture fills the widget and is distorted if the widget's
    // proportions differ.
    canvas.scale(width() / picture.width(), height() / picture.height());
    _painter.paint(canvas, picture);
}

BeautyFit::BeautyFit(QWidget* child, QSizeF naturalSize, QWidget* parent)
    : QWidget(parent), _child(child), _natural(naturalSize)
{
    // Reparenting hands ownership of the child to this widget; the child must not be null.
    _child->setParent(this);
    place();
}

void BeautyFit::setNaturalSize(QSizeF naturalSize)
{
    _natural = naturalSize;
    updateGeometry();
    place();
}

QSize BeautyFit::sizeHint() const
{
    return _natural.toSize();
}

qreal BeautyFit::scale(QSizeF available, QSizeF natural)
{
    const auto ratio = [](qreal space, qreal length) {
        const qreal r = space / length;
        // A natural length of 0 gives infinity or NaN, which counts as 1 here and so cannot reach
        // the minimum below.
        return std::isfinite(space) && std::isfinite(r) ? r : 1.0;
    };
    const qreal s = std::min(ratio(available.width(), natural.width()), ratio(available.height(), natural.height()));
    // No space at all yields 1 rather than a scale of 0.
    return s > 1 || s <= 0 ? 1.0 : s;
}

QRectF BeautyFit::box(QSizeF available, QSizeF natural)
{
    // 558 × 586 in 600 × 293 scales by 0.5 to 279 × 293, placed at x = 160.5 and y = 0.
    const QSizeF size = natural * scale(available, natural);
    const auto offset = [](qreal space, qreal length) {
        const qreal o = (space - length) / 2;
        return std::isfinite(o) ? o : 0.0;
    };
    return QRectF(QPointF(offset(available.width(), size.width()), offset(available.height(), size.height())), size);
}

void BeautyFit::resizeEvent(QResizeEvent*)
{
    place();
}

void BeautyFit::place()
{
    _child->setGeometry(box(size(), _natural).toRect());
}
