#pragma once

#include "engine/board_point.h"
#include "ui/board/board_painter.h"
#include "ui/study/review_screen_state.h"
#include "util/async/clock.h"

#include <QPointF>
#include <QWidget>

#include <optional>

class BeautifulBoardView;
class BeautyFit;

// The board of the study screen: the shown position on the plain board (the largest
// square that fits, centred) or on the 19-line image board (shrunk to fit), the study's
// overlay over it, and the gestures on it. A press acts at once, a press held for the
// toolkit's press-and-hold interval (or the right button) is a long press, and in the
// ※ and # tools a press that moves is a drag over a range of points. Every gesture goes to
// the state in display points; the state turns them for white's side.
class ReviewBoardArea : public QWidget {
    Q_OBJECT
public:
    ReviewBoardArea(ReviewScreenState& state, QWidget* parent = nullptr);
    ~ReviewBoardArea() override;

    // Takes the state's board anew and repaints.
    void refresh();
    const KtBoardScene& scene() const { return _scene; }
    // The display point under `pos` (a position in this widget), or none off the board.
    std::optional<Pt> pointAt(QPointF pos) const;
    // Where a display point lies in this widget (the centre of its crossing).
    QPointF centreOf(Pt point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class ImageOverlay;

    QRectF _square() const;
    void _useLook();
    void _endPress();

    ReviewScreenState& _state;
    KtBoardScene _scene;
    // Keeps its rendered pieces between frames.
    BoardPainter _plain;
    BeautifulBoardView* _image = nullptr;
    BeautyFit* _imageFit = nullptr;
    ImageOverlay* _imageOverlay = nullptr;
    int _imageStep = -1;

    // The press under way: where it went down, whether it became a drag or a long press.
    std::optional<Pt> _pressPt;
    QPointF _pressPos;
    bool _panning = false;
    bool _longPressed = false;
    Timer _longPress;
};
