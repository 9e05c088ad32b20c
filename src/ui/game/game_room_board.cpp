/*
 * Shows a Scene through stacked child widgets and turns mouse and touch input into signals that
 * carry board points. setScene stores the clamped scene, lets _useLook switch between the plain
 * and the image board, then hands the painters their new values and places the loupe. Positions
 * start from boardRect, on which pointAt, centreOf and _pitch build, so drawing and hit testing
 * share one geometry. The children pass the mouse through, so input arrives in event(), which asks
 * the overlay first at each press and emits pressed only when it declines. _takenPointers
 * remembers the accepted presses until their release or cancel.
 */
#include "ui/game/game_room_board.h"

#include "ui/board/beautiful_board.h"
#include "ui/board/board_painter.h"
#include "ui/board/loupe_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

#include <algorithm>

// The plain board, painted in the whole of its (square) geometry.
class GameRoomBoard::PlainCanvas : public QWidget {
public:
    explicit PlainCanvas(GameRoomBoard* owner) : QWidget(owner), _owner(owner)
    {
        // Presses fall through to the GameRoomBoard, which reads positions in its own coordinates.
        // With WA_OpaquePaintEvent Qt does not clear the background first, so the painter has to
        // cover the whole canvas on each paint.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    BoardPainter painter;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Only the plain board's frames are counted here; those of the image board are counted in
        // eventFilter.
        ++_owner->_paints;
        QPainter canvas(this);
        painter.paint(canvas, QSizeF(width(), height()));
    }

private:
    GameRoomBoard* _owner;
};

// The 5 × 5 points around the held stone, a little above it so the pen does not hide it.
class GameRoomBoard::LoupeView : public QWidget {
public:
    explicit LoupeView(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    LoupePainter painter;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        painter.paint(canvas, QSizeF(width(), height()));
    }
};

// The screen's overlay, over the whole area; it never takes events itself.
class GameRoomBoard::OverlayView : public QWidget {
public:
    explicit OverlayView(GameRoomBoard* owner) : QWidget(owner), _owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt then fills no background, so the board stays visible wherever the overlay draws
        // nothing.
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

    Overlay overlay;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An overlay may consist of takesPress alone; it is shown all the same, with nothing to
        // draw.
        if (!overlay.paint)
            return;
        QPainter canvas(this);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        overlay.paint(canvas, *_owner);
    }

private:
    GameRoomBoard* _owner;
};

GameRoomBoard::GameRoomBoard(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _plain = new PlainCanvas(this);
    _loupe = new LoupeView(this);
    _overlay = new OverlayView(this);
    // Later siblings lie above earlier ones, so without this the overlay would cover the loupe.
    _overlay->stackUnder(_loupe);
    _useLook(_scene);
    _sceneSet = true;
}

GameRoomBoard::~GameRoomBoard() = default;

// Creates or drops the image board when the look changes and does nothing otherwise. An image
// scene that does not have 19 lines, 13 for example, falls back to the plain canvas.
void GameRoomBoard::_useLook(const Scene& scene)
{
    const bool image = scene.image && scene.view.lines == 19;
    if (image && !_image) {
        _image = new BeautifulBoardView(scene.imageStep, scene.imageColour);
        _image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The filter lets the image board's paint events be counted in _paints.
        _image->installEventFilter(this);
        _imageFit = new BeautyFit(_image, QSizeF(BeautifulGoban::extW(scene.imageStep), BeautifulGoban::extH(scene.imageStep)),
                                  this);
        _imageFit->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The fit is created after the other children and would lie on top of them; this puts it
        // below both the overlay and the loupe.
        _imageFit->stackUnder(_overlay);
        _plain->hide();
        _imageFit->show();
        _placeBoard();
    } else if (!image && _image) {
        // Only the fit is deleted, so this relies on it owning the image view. _image must be null
        // before _placeBoard runs, because that pointer selects the branch there and in boardRect,
        // pointAt and _pitch.
        delete _imageFit;
        _imageFit = nullptr;
        _image = nullptr;
        _plain->show();
        _placeBoard();
    }
}

void GameRoomBoard::setScene(const Scene& incoming)
{
    Scene scene = incoming;
    // Clamped before the comparison, so that the same out-of-range scene given twice is still
    // recognised as unchanged.
    scene.view.lines = std::clamp(scene.view.lines, realtime_game_screen::kMinLines, realtime_game_screen::kMaxLines);
    if (scene == _scene)
        return;
    // The old scene is kept for the comparisons below, while _scene must already hold the new one:
    // _pushImageScene, _pitch and _placeLoupe read it from there.
    const Scene old = _scene;
    _scene = scene;
    _useLook(scene);

    // The loupe's fields are left out, so moving the loupe alone does not repaint the board.
    const bool boardChanged = old.view != scene.view || old.ghost != scene.ghost || old.ghostColor != scene.ghostColor
        || old.ghostOpacity != scene.ghostOpacity || old.image != scene.image || old.imageStep != scene.imageStep
        || old.imageColour != scene.imageColour;
    if (boardChanged) {
        if (_image) {
            _pushImageScene(old);
        } else {
            // The painter's fields are plain data that repaint nothing themselves, so they are
            // copied together and followed by one update().
            BoardPainter& p = _plain->painter;
            p.size = scene.view.lines;
            p.board = scene.view.board;
            p.lastIndex = scene.view.lastIndex;
            p.dead = scene.view.dead;
            p.inserted = scene.view.inserted;
            p.seki = scene.view.seki;
            p.ghost = scene.ghost;
            p.ghostColor = scene.ghostColor;
            p.ghostOpacity = scene.ghostOpacity;
            _plain->update();
        }
    }
    // The loupe draws the stones too, so an open one must follow a change of position even when
    // its centre stays put.
    if (old.loupe != scene.loupe || old.loupeColour != scene.loupeColour || (scene.loupe && old.view != scene.view))
        _placeLoupe();
}

void GameRoomBoard::_pushImageScene(const Scene& old)
{
    const Scene& s = _scene;
    if (old.imageStep != s.imageStep || !old.image) {
        _image->setSizeStep(s.imageStep);
        // The natural size comes from the same step as the view's and has to change along with it.
        _imageFit->setNaturalSize(QSizeF(BeautifulGoban::extW(s.imageStep), BeautifulGoban::extH(s.imageStep)));
    }
    _image->setBoardColor(s.imageColour);
    // Each setter repaints: only what differs is handed over.
    const bool fresh = !old.image;
    if (fresh || old.view.board != s.view.board)
        _image->setBoard(s.view.board);
    if (fresh || old.view.lastIndex != s.view.lastIndex)
        _image->setLastIndex(s.view.lastIndex);
    if (fresh || old.view.dead != s.view.dead)
        _image->setDead(s.view.dead);
    if (fresh || old.view.inserted != s.view.inserted)
        _image->setInserted(s.view.inserted);
    if (fresh || old.view.seki != s.view.seki)
        _image->setSeki(s.view.seki);
    if (fresh || old.ghost != s.ghost)
        _image->setGhost(s.ghost);
    if (fresh || old.ghostColor != s.ghostColor)
        _image->setGhostColor(s.ghostColor);
    if (fresh || old.ghostOpacity != s.ghostOpacity)
        _image->setGhostOpacity(s.ghostOpacity);
}

QRectF GameRoomBoard::boardRect() const
{
    // The image's corner is in the fit's coordinates and is mapped into this widget's.
    if (_image && _imageFit)
        return QRectF(_imageFit->mapTo(this, _image->geometry().topLeft()), _image->size());
    // The largest centred square: an area of 300 × 200 gives side 200 at x 50, y 0.
    const qreal side = std::min(width(), height());
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void GameRoomBoard::_placeBoard()
{
    if (_image) {
        _imageFit->setGeometry(rect());
        return;
    }
    // Rounds outwards to whole pixels: in an area of 301 × 200 the square runs from x 50.5 to
    // 250.5 and the canvas from 50 to 251.
    _plain->setGeometry(boardRect().toAlignedRect());
}

void GameRoomBoard::resizeEvent(QResizeEvent*)
{
    _placeBoard();
    _overlay->setGeometry(rect());
    // Comes last because the loupe's size and place are derived from the board's geometry just
    // set.
    _placeLoupe();
}

void GameRoomBoard::setOverlay(Overlay overlay)
{
    const bool shown = bool(overlay.paint) || bool(overlay.takesPress);
    _overlay->overlay = std::move(overlay);
    // The list belongs to the overlay just replaced, so the new one starts with no pointers.
    _takenPointers.clear();
    _overlay->setGeometry(rect());
    _overlay->setVisible(shown);
    _overlay->update();
}

void GameRoomBoard::updateOverlay()
{
    if (_overlay->isVisible())
        _overlay->update();
}

bool GameRoomBoard::overlayShown() const
{
    // Also false while the board or a parent is hidden, even if an overlay is set.
    return _overlay->isVisible();
}

bool GameRoomBoard::_overlayTakes(int pointer, std::optional<Pt> point, bool secondary)
{
    const auto& takes = _overlay->overlay.takesPress;
    if (!takes || !takes(pointer, point, secondary))
        return false;
    // One entry per pointer is enough, as _taken only asks whether the number is in the list.
    if (!_takenPointers.contains(pointer))
        _takenPointers.append(pointer);
    return true;
}

// A taken pointer's later events stay with the overlay; `ends` lets the pointer go.
bool GameRoomBoard::_taken(int pointer, bool ends)
{
    if (!_takenPointers.contains(pointer))
        return false;
    // Moves ask with `ends` false and leave the entry; a release or cancel removes it, so the next
    // press with the same number is put to the overlay afresh.
    if (ends)
        _takenPointers.removeAll(pointer);
    return true;
}

// The mouse press was lost without a release (the grab went elsewhere, the board hid).
void GameRoomBoard::_cancelMouse()
{
    if (!_mouseDown)
        return;
    // Cleared before the signal, so a slot that hides the board does not cause a second cancel
    // through the Hide event.
    _mouseDown = false;
    if (!_taken(kMousePointer, true))
        emit cancelled(kMousePointer);
}

// The distance between neighbouring lines in this widget's pixels. For the image board it is the
// step's own pitch scaled by shown width over natural width.
qreal GameRoomBoard::_pitch() const
{
    const QRectF r = boardRect();
    if (_image) {
        const int step = _scene.imageStep;
        return r.width() * BeautifulGoban::pitchX(step) / BeautifulGoban::extW(step);
    }
    const int n = _scene.view.lines;
    // The lines span 0.88 of the side: 500 pixels and 19 lines give 440 / 18, about 24.4. A single
    // line has no gap to divide by and takes the full width.
    return n > 1 ? (r.width() * 0.88) / (n - 1) : r.width();
}

std::optional<Pt> GameRoomBoard::pointAt(QPointF pos) const
{
    if (_image)
        return _image->hitTest(_image->mapFrom(this, pos));
    const QRectF r = boardRect();
    return BoardPainter::hitTestPoint(pos - r.topLeft(), r.size(), _scene.view.lines);
}

QPointF GameRoomBoard::centreOf(Pt point) const
{
    const QRectF r = boardRect();
    if (_image) {
        const int step = _scene.imageStep;
        return r.topLeft()
            + QPointF(BeautifulGoban::cx(step, point.x) * r.width() / BeautifulGoban::extW(step),
                      BeautifulGoban::cy(step, point.y) * r.height() / BeautifulGoban::extH(step));
    }
    // Must agree with the 0.88 in _pitch, as two margins of 0.06 make up the rest. On a side of
    // 500, point 0 lies at 30 and point 18 at 30 + 440 = 470.
    const qreal margin = 0.06 * r.width();
    const qreal pitch = _pitch();
    return r.topLeft() + QPointF(margin + point.x * pitch, margin + point.y * pitch);
}

void GameRoomBoard::_placeLoupe()
{
    if (!_scene.loupe) {
        _loupe->hide();
        return;
    }
    LoupePainter& p = _loupe->painter;
    p.size = _scene.view.lines;
    p.board = _scene.view.board;
    p.centre = *_scene.loupe;
    p.colour = _scene.loupeColour;

    // Five points at half again their size on the board, within sensible bounds.
    const qreal pitch = _pitch();
    // The upper bound is 45% of the shorter side: 180 for an area of 600 × 400. In a small area,
    // say 150 pixels, that would be 67.5, so the outer max lifts it to 90; std::clamp needs an
    // upper bound no lower than the lower one.
    const int side = int(std::clamp(pitch * LoupePainter::radius * 2 * 1.5 + pitch * 1.5, 90.0,
                                    std::max(90.0, std::min(width(), height()) * 0.45)));
    const QPointF at = centreOf(*_scene.loupe);
    int x = int(at.x() - side / 2.0);
    // The loupe's lower edge lies 1.5 pitches above the point. With pitch 20 and side 120, a point
    // at y 300 gives 150 to 270; a point at y 100 gives -50, so the loupe goes below the point
    // instead, from 130.
    int y = int(at.y() - pitch * 1.5 - side);
    if (y < 0)
        y = int(at.y() + pitch * 1.5);
    // The inner max keeps the range valid when the area is smaller than the loupe.
    x = std::clamp(x, 0, std::max(0, width() - side));
    y = std::clamp(y, 0, std::max(0, height() - side));
    const QRect place(x, y, side, side);
    if (_loupe->geometry() != place)
        _loupe->setGeometry(place);
    // Needed even when the place is unchanged, since the stones or the colour may differ.
    _loupe->update();
    _loupe->show();
    _loupe->raise();
}

// The answer changes when setScene switches looks, and the image board goes away with its look, so
// callers should ask again rather than keep the pointer.
QWidget* GameRoomBoard::canvas() const
{
    return _image ? static_cast<QWidget*>(_image) : static_cast<QWidget*>(_plain);
}

bool GameRoomBoard::loupeShown() const
{
    return _loupe->isVisible();
}

QRect GameRoomBoard::loupeGeometry() const
{
    return _loupe->geometry();
}

bool GameRoomBoard::eventFilter(QObject* watched, QEvent* event)
{
    // Only counts the event; it goes on to the image board as usual.
    if (watched == _image && event->type() == QEvent::Paint)
        ++_paints;
    return QWidget::eventFilter(watched, event);
}

bool GameRoomBoard::event(QEvent* event)
{
    switch (event->type()) {
    // Qt sends a double click in place of the second press, so both are handled alike; otherwise a
    // quick second press would be lost.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
            break;
        event->accept();
        const std::optional<Pt> point = pointAt(mouse->position());
        const bool secondary = mouse->button() == Qt::RightButton;
        // A second button pressed during the press belongs to it.
        if (_mouseDown)
            return true;
        _mouseDown = true;
        if (!_overlayTakes(kMousePointer, point, secondary))
            emit pressed(kMousePointer, point, secondary);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Moves without a button held, or whose press was not taken up here, are left to QWidget.
        if (mouse->buttons() == Qt::NoButton || !_mouseDown)
            break;
        event->accept();
        if (!_taken(kMousePointer, false))
            emit moved(kMousePointer, pointAt(mouse->position()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press ends with the last button let go.
        if (mouse->buttons() != Qt::NoButton || !_mouseDown)
            break;
        _mouseDown = false;
        event->accept();
        if (!_taken(kMousePointer, true))
            emit released(kMousePointer);
        return true;
    }
    // After an ordinary release _mouseDown is already false and _cancelMouse does nothing.
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        _cancelMouse();
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& point : touch->points()) {
            // Touch ids can start at 0, which is the mouse's pointer number here, so they are
            // shifted by one.
            const int pointer = point.id() + 1;
            // A cancel ends each listed point whatever its own state says.
            if (event->type() == QEvent::TouchCancel) {
                if (!_taken(pointer, true))
                    emit cancelled(pointer);
                continue;
            }
            switch (point.state()) {
            case QEventPoint::Pressed: {
                const std::optional<Pt> at = pointAt(point.position());
                if (!_overlayTakes(pointer, at, false))
                    emit pressed(pointer, at, false);
                break;
            }
            case QEventPoint::Updated:
                if (!_taken(pointer, false))
                    emit moved(pointer, pointAt(point.position()));
                break;
            case QEventPoint::Released:
                if (!_taken(pointer, true))
                    emit released(pointer);
                break;
            // Points that did not move since the last event are passed over.
            default:
                break;
            }
        }
        // Qt stops delivering a touch whose begin was not accepted, and may turn it into mouse
        // events instead.
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}
