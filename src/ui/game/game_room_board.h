#pragma once

#include "engine/board_point.h"
#include "net/game/game_room_rules.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class BeautifulBoardView;
class BeautyFit;
class QPainter;

// The board area of the game room: the plain board in the largest square that fits,
// centred, or the 19-line image board at its natural size, shrunk to fit and centred;
// over it the stone held down and the loupe that follows the pen. Every press on the
// area is its own (nothing passes through), and reaches the room with the board point
// under it. It repaints only what changed: a clock or a message never repaints it.
class GameRoomBoard : public QWidget {
    Q_OBJECT
public:
    // Pointer number of the mouse (and of a pen that drives it); touches count from 1.
    static constexpr int kMousePointer = 0;

    struct Scene {
        realtime_game_screen::BoardView view;
        std::optional<Pt> ghost;
        int ghostColor = 1;
        std::optional<int> ghostOpacity;  // transparency in percent
        // The image board (19 lines only) with its size step and colour.
        bool image = false;
        int imageStep = 0;
        int imageColour = 0;
        // The loupe's centre while a stone is held down, and the held stone's colour.
        std::optional<Pt> loupe;
        int loupeColour = 1;

        friend bool operator==(const Scene&, const Scene&) = default;
    };

    // Something a screen draws over the board (numbers on stones, say) that may take the
    // presses it wants. `paint` draws in this widget's coordinates (boardRect and centreOf
    // place it) after the board, under the loupe. `takesPress` is asked at each press: true
    // takes it, and the moves, release and cancel of its pointer, from the signals below.
    struct Overlay {
        std::function<void(QPainter& painter, const GameRoomBoard& board)> paint;
        std::function<bool(int pointer, std::optional<Pt> point, bool secondary)> takesPress;
    };

    explicit GameRoomBoard(QWidget* parent = nullptr);
    ~GameRoomBoard() override;

    // Puts `overlay` over the board in place of any other; an empty one removes it.
    void setOverlay(Overlay overlay);
    // Paints the overlay again (the board itself is not repainted).
    void updateOverlay();
    bool overlayShown() const;

    // Shows `scene`, repainting the board only when its position, marks, ghost, look or
    // size changed, and the loupe only when it moved or changed.
    void setScene(const Scene& scene);
    const Scene& scene() const { return _scene; }

    // The board point under `pos` (a position in this widget), or none off the board.
    std::optional<Pt> pointAt(QPointF pos) const;
    // Where a point lies in this widget (the centre of its crossing).
    QPointF centreOf(Pt point) const;
    // The rectangle of this widget that the board takes.
    QRectF boardRect() const;

    // The widget that paints the board (the plain canvas or the image board).
    QWidget* canvas() const;
    // Frames the board (not the loupe) has painted.
    int paints() const { return _paints; }
    bool loupeShown() const;
    QRect loupeGeometry() const;

signals:
    void pressed(int pointer, std::optional<Pt> point, bool secondary);
    void moved(int pointer, std::optional<Pt> point);
    void released(int pointer);
    void cancelled(int pointer);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class PlainCanvas;
    class LoupeView;
    class OverlayView;

    void _useLook(const Scene& scene);
    void _placeBoard();
    void _placeLoupe();
    void _pushImageScene(const Scene& old);
    void _cancelMouse();
    // Whether the overlay takes this pointer's press; its later events are then dropped.
    bool _overlayTakes(int pointer, std::optional<Pt> point, bool secondary);
    bool _taken(int pointer, bool ends);
    qreal _pitch() const;

    Scene _scene;
    bool _sceneSet = false;
    PlainCanvas* _plain = nullptr;
    BeautifulBoardView* _image = nullptr;
    BeautyFit* _imageFit = nullptr;
    LoupeView* _loupe = nullptr;
    OverlayView* _overlay = nullptr;
    QList<int> _takenPointers;
    bool _mouseDown = false;
    int _paints = 0;
};
