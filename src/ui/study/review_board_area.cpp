/*
 * Shows the scene built by the state and hands mouse gestures back to it. refresh() fetches a
 * scene, settles whether the image view or the plain board is in use, and repaints; paintEvent()
 * draws the plain board only, since the image view and its overlay are widgets of their own. A
 * left press is held in _pressPt until its release and may turn into a long press or a drag on the
 * way. Hit testing and centreOf() follow whichever board is in use.
 */
#include "ui/study/review_board_area.h"

#include "ui/board/beautiful_board.h"
#include "ui/study/kt_overlay_painter.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>

namespace {

KtOverlayPainter areaOverlay(const KtBoardScene& scene, int size)
{
    KtOverlayPainter overlay;
    overlay.size = size;
    overlay.board = scene.board;
    overlay.numbers = scene.numbers;
    overlay.redNumbers = scene.hot;
    overlay.marks = scene.marks;
    overlay.redMarks = scene.markSel;
    overlay.rect = scene.rect;
    return overlay;
}

}  // namespace

// The overlay over the image board, painted in the picture's pixels scaled to the view.
class ReviewBoardArea::ImageOverlay : public QWidget {
public:
    ImageOverlay(ReviewBoardArea* area, QWidget* parent) : QWidget(parent), _area(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int step = _area->_imageStep;
        const QSizeF natural(BeautifulGoban::extW(step), BeautifulGoban::extH(step));
        QPainter canvas(this);
        // Maps the picture's natural pixels onto this widget: a picture 800 wide in a view 400
        // wide is drawn at a factor of 0.5.
        canvas.scale(width() / natural.width(), height() / natural.height());
        KtOverlayPainter overlay = areaOverlay(_area->_scene, _area->_state._sess.size);
        overlay.style = step;
        overlay.paint(canvas, natural);
    }

private:
    ReviewBoardArea* _area;
};

ReviewBoardArea::ReviewBoardArea(ReviewScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ReviewBoardArea::~ReviewBoardArea() = default;

void ReviewBoardArea::_useLook()
{
    const bool beauty = _state._beauty();
    if (beauty && !_image) {
        const GameEnvSettings& env = gEnvSettings();
        _imageStep = std::clamp(env.boardSize, 0, 4);
        _image = new BeautifulBoardView(_imageStep, env.boardColor);
        // The image widgets let the mouse through, so presses reach this widget and run through
        // one set of handlers for both boards.
        _image->setAttribute(Qt::WA_TransparentForMouseEvents);
        _imageOverlay = new ImageOverlay(this, _image);
        _imageFit = new BeautyFit(_image, QSizeF(BeautifulGoban::extW(_imageStep), BeautifulGoban::extH(_imageStep)), this);
        _imageFit->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The view can appear long after the last resize, so it takes the current size here; a
        // child added to a visible parent also stays hidden until show().
        _imageFit->setGeometry(rect());
        _imageFit->show();
    } else if (!beauty && _image) {
        // The view was handed to the fit widget and the overlay is the view's child, so only the
        // fit is deleted; the other two pointers are cleared because they must not be used
        // afterwards.
        delete _imageFit;
        _imageFit = nullptr;
        _image = nullptr;
        _imageOverlay = nullptr;
    }
    if (_image) {
        const GameEnvSettings& env = gEnvSettings();
        const int step = std::clamp(env.boardSize, 0, 4);
        // The size setting can change while the image board is up; the view is then re-stepped in
        // place, and the fit has to learn the new natural size too.
        if (step != _imageStep) {
            _imageStep = step;
            _image->setSizeStep(step);
            _imageFit->setNaturalSize(QSizeF(BeautifulGoban::extW(step), BeautifulGoban::extH(step)));
        }
        _image->setBoardColor(env.boardColor);
    }
}

void ReviewBoardArea::refresh()
{
    _scene = _state._boardScene();
    _useLook();
    if (_image) {
        _image->setBoard(_scene.board);
        _image->setLastIndex(_scene.lastIndex);
        _imageOverlay->setGeometry(_image->rect());
        _imageOverlay->update();
        return;
    }
    update();
}

QRectF ReviewBoardArea::_square() const
{
    const qreal side = std::min(width(), height());
    // A widget of 300 by 200 gives a side of 200 with its corner at 50, 0.
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void ReviewBoardArea::resizeEvent(QResizeEvent*)
{
    if (_imageFit)
        _imageFit->setGeometry(rect());
}

void ReviewBoardArea::paintEvent(QPaintEvent*)
{
    const int size = _state._sess.size;
    const QRectF square = _square();
    if (_image || square.width() <= 0 || size < 2)
        return;
    QPainter canvas(this);
    canvas.translate(square.topLeft());
    _plain.board = _scene.board;
    _plain.size = size;
    _plain.lastIndex = _scene.lastIndex;
    _plain.paint(canvas, square.size());
    areaOverlay(_scene, size).paint(canvas, square.size());
}

std::optional<Pt> ReviewBoardArea::pointAt(QPointF pos) const
{
    // The view has its own coordinates, so the position is mapped into it before the hit test.
    if (_image)
        return _image->hitTest(_image->mapFrom(this, pos));
    const QRectF square = _square();
    return BoardPainter::hitTestPoint(pos - square.topLeft(), square.size(), _state._sess.size);
}

QPointF ReviewBoardArea::centreOf(Pt point) const
{
    if (_image) {
        const int step = _imageStep;
        // cx() and cy() are scaled by the view's size over the natural size, the same mapping as
        // the overlay uses.
        const QPointF inImage(BeautifulGoban::cx(step, point.x) * _image->width() / BeautifulGoban::extW(step),
                              BeautifulGoban::cy(step, point.y) * _image->height() / BeautifulGoban::extH(step));
        return _image->mapTo(this, inImage.toPoint());
    }
    const QRectF square = _square();
    KtOverlayPainter geometry;
    geometry.size = _state._sess.size;
    return square.topLeft() + geometry.centre(point.x, point.y, square.size());
}

void ReviewBoardArea::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // While a left press is tracked, another press of any button is dropped, so gestures cannot
    // overlap.
    if (_pressPt)
        return;
    const std::optional<Pt> point = pointAt(event->position());
    if (!point)
        return;
    // A right press acts at once and leaves _pressPt unset, so its moves and release do nothing.
    if (event->button() == Qt::RightButton) {
        _state._gestureDown(*point, true);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    _pressPt = point;
    _pressPos = event->position();
    _panning = false;
    _longPressed = false;
    _longPress = Clock::current().singleShot(QGuiApplication::styleHints()->mousePressAndHoldInterval(), this, [this] {
        // Does nothing once the press has ended or become a drag. Otherwise _longPressed makes the
        // later moves and the release pass without a second action.
        if (!_pressPt || _panning)
            return;
        _longPressed = true;
        _state._gestureLongPress(*_pressPt);
    });
    _state._gestureDown(*point, false);
}

void ReviewBoardArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a quick pair is a press like any other: the state times taps.
    mousePressEvent(event);
}

void ReviewBoardArea::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!_pressPt || _longPressed || !(event->buttons() & Qt::LeftButton))
        return;
    if (!_panning) {
        // The distance is the sum of both axes: 6 across and 5 down make 11, which starts a drag
        // when the start distance is 10.
        if ((event->position() - _pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        // A press that moves is no long press; in the ※ and # tools it is a drag.
        _longPress.cancel();
        _panning = true;
        _state._gesturePanStart(*_pressPt);
    }
    // Off the board there is no point and the state ignores the update, so the drag keeps the last
    // point it had on the board.
    _state._gesturePanUpdate(pointAt(event->position()));
}

void ReviewBoardArea::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !_pressPt)
        return;
    // Both flags are copied first because _endPress() resets them. The press is closed before the
    // state is told, so whatever the state triggers finds no press under way.
    const bool panning = _panning;
    const bool longPressed = _longPressed;
    _endPress();
    if (panning)
        _state._gesturePanEnd();
    else if (!longPressed)
        _state._gestureUp();
}

void ReviewBoardArea::_endPress()
{
    _longPress.cancel();
    _pressPt.reset();
    _panning = false;
    _longPressed = false;
}
