/*
 * Puts a GameRoomBoard in a real window and checks its geometry, hit testing, paint count, loupe,
 * overlay and pointer signals from outside. A test starts with show(), which hands over the scene,
 * shows the board and waits for the window, and then changes the board through setScene() or
 * setOverlay(). Where paints are counted or pixels read, boardSettle() runs first, because paints
 * are queued and not done inside the setter. Pointer tests mostly take their positions from
 * centreOf(), so they hold whatever the spacing of the grid. cleanup() drops the board, so no test
 * inherits the scene or overlay of another.
 */
#include "support/test_registry.h"
#include "ui/board/beautiful_board.h"
#include "ui/game/game_room_board.h"

#include <QApplication>
#include <QPainter>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

GameRoomBoard::Scene boardScene(int lines)
{
    GameRoomBoard::Scene scene;
    scene.view.lines = lines;
    // The cells form one flat list, lines × lines long and all 0. On 9 lines there are 81, and
    // index 40 = 4 * 9 + 4 is the middle one.
    scene.view.board = QList<int>(lines * lines, 0);
    return scene;
}

void boardSettle()
{
    // Handling one event can post further ones, such as a layout request that leads to a paint, so
    // a single pass is not enough. A fixed number of passes ends even if something keeps posting.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

}  // namespace

class TestGameRoomBoard : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameRoomBoard> _board;

    bool show(QSize size, const GameRoomBoard::Scene& scene)
    {
        _board = std::make_unique<GameRoomBoard>();
        // The scene goes in before the size and the show, so the board already has its lines when
        // it is first laid out and painted.
        _board->setScene(scene);
        _board->resize(size);
        _board->show();
        if (!QTest::qWaitForWindowExposed(_board.get()))
            return false;
        // Lets the opening paints finish, so that a count read after show() is a steady starting
        // value.
        boardSettle();
        return true;
    }

private slots:
    // Qt Test calls this after each test function and each data row, also when a failed check has
    // left the test early.
    void cleanup() { _board.reset(); }

    void theSquareIsCentredAndHitTested()
    {
        QVERIFY(show(QSize(600, 400), boardScene(9)));
        // The side is the smaller of 600 and 400. The 200 left over in the width is halved, which
        // gives 100 at the left and 0 at the top.
        QCOMPARE(_board->boardRect(), QRectF(100, 0, 400, 400));
        for (const Pt p : {Pt{0, 0}, Pt{4, 4}, Pt{8, 3}})
            QVERIFY(_board->pointAt(_board->centreOf(p)) == p);
        // x = 20 lies in the 100 pixels left of the square, so there is no point to report.
        QVERIFY(!_board->pointAt(QPointF(20, 200)));
        QVERIFY(_board->canvas()->geometry() == QRect(100, 0, 400, 400));
    }

    void theImageBoardHitTestsItsOwnGrid()
    {
        GameRoomBoard::Scene scene = boardScene(19);
        scene.image = true;
        scene.imageStep = 0;
        QVERIFY(show(QSize(1200, 900), scene));
        QVERIFY(qobject_cast<BeautifulBoardView*>(_board->canvas()));
        const QRectF box = _board->boardRect();
        // The expected size is read for step 0, the imageStep set above, so the two must be
        // changed together.
        QCOMPARE(box.size(), QSizeF(BeautifulGoban::extW(0), BeautifulGoban::extH(0)));  // never enlarged
        for (const Pt p : {Pt{0, 0}, Pt{9, 9}, Pt{18, 5}})
            QVERIFY(_board->pointAt(_board->centreOf(p)) == p);
        // Another size falls back to the plain board.
        scene.view = boardScene(13).view;
        // scene.image is still true here: the 13 lines alone bring the plain canvas. The canvas is
        // asked for again, as its class depends on the scene.
        _board->setScene(scene);
        QVERIFY(!qobject_cast<BeautifulBoardView*>(_board->canvas()));
    }

    void anUnchangedSceneRepaintsNothing()
    {
        GameRoomBoard::Scene scene = boardScene(9);
        QVERIFY(show(QSize(400, 400), scene));
        const int paints = _board->paints();
        // A counter that never moved would pass the comparisons below, so it must have counted the
        // opening paints.
        QVERIFY(paints > 0);
        _board->setScene(scene);
        boardSettle();
        QCOMPARE(_board->paints(), paints);
        // The stone and the mark of the last move change in one setScene(), and that has to cost
        // one paint, not two.
        scene.view.board[40] = 1;
        scene.view.lastIndex = 40;
        _board->setScene(scene);
        boardSettle();
        QCOMPARE(_board->paints(), paints + 1);
        // Only the list of dead stones differs this time, so it has to take part in the comparison
        // of scenes for the count to reach paints + 2.
        scene.view.dead = {40};
        _board->setScene(scene);
        boardSettle();
        QCOMPARE(_board->paints(), paints + 2);
    }

    void theLoupeStandsAboveThePenOrBelowAtTheTop()
    {
        GameRoomBoard::Scene scene = boardScene(19);
        QVERIFY(show(QSize(600, 600), scene));
        QVERIFY(!_board->loupeShown());
        scene.loupe = Pt{9, 15};
        scene.ghost = scene.loupe;
        scene.ghostOpacity = 90;
        _board->setScene(scene);
        // Read without boardSettle(): the loupe must be placed by the time setScene() returns.
        QVERIFY(_board->loupeShown());
        const QRect above = _board->loupeGeometry();
        QCOMPARE(above.width(), above.height());
        QVERIFY(above.bottom() < _board->centreOf(Pt{9, 15}).y());
        // The ghost stays at (9, 15) while the loupe goes to the top row, so the place of the
        // loupe has to follow scene.loupe and not the ghost.
        scene.loupe = Pt{9, 0};
        _board->setScene(scene);
        QVERIFY(_board->loupeGeometry().top() > _board->centreOf(Pt{9, 0}).y());
        scene.loupe.reset();
        _board->setScene(scene);
        QVERIFY(!_board->loupeShown());
    }

    void linesOutsideTheBoardsAreHeld()
    {
        GameRoomBoard::Scene scene = boardScene(9);
        // The list keeps its 81 cells, so the board has to cope with a line count that does not
        // match it as well as with one far too large.
        scene.view.lines = 5000;
        QVERIFY(show(QSize(300, 300), scene));
        QCOMPARE(_board->scene().view.lines, 25);
    }

    void touchesAreFollowedByTheirOwnNumbers()
    {
        QVERIFY(show(QSize(400, 400), boardScene(9)));
        QSignalSpy pressed(_board.get(), &GameRoomBoard::pressed);
        QSignalSpy released(_board.get(), &GameRoomBoard::released);
        // The test owns the device it makes.
        const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
        QPointingDevice* screen = touch.get();
        const QPoint centre = _board->centreOf(Pt{4, 4}).toPoint();
        // A touch sequence sends its event when the temporary dies at the end of the statement, so
        // these are three events: one finger down, a second down while the first rests, both up.
        QTest::touchEvent(_board.get(), screen).press(0, centre);
        QTest::touchEvent(_board.get(), screen).stationary(0).press(1, QPoint(5, 5));
        QTest::touchEvent(_board.get(), screen).release(0, centre).release(1, QPoint(5, 5));
        QCOMPARE(pressed.size(), 2);
        // The touch ids 0 and 1 come out of the signal as the pointer numbers 1 and 2.
        QCOMPARE(pressed.at(0).at(0).toInt(), 1);
        QVERIFY(pressed.at(0).at(1).value<std::optional<Pt>>() == std::optional<Pt>(Pt{4, 4}));
        QCOMPARE(pressed.at(1).at(0).toInt(), 2);
        QCOMPARE(released.size(), 2);
    }

    // The overlay paints over the board and takes only the presses it wants, with the
    // rest of their pointer's events; the presses it leaves reach the signals.
    void theOverlayPaintsAndTakesThePressesItWants()
    {
        QVERIFY(show(QSize(400, 400), boardScene(9)));
        // takesPress writes here through a reference, so the list has to live as long as the
        // overlay is set.
        QList<std::optional<Pt>> taken;
        GameRoomBoard::Overlay overlay;
        overlay.paint = [](QPainter& painter, const GameRoomBoard& board) {
            painter.fillRect(QRectF(board.centreOf(Pt{4, 4}) - QPointF(5, 5), QSizeF(10, 10)), Qt::red);
        };
        overlay.takesPress = [&taken](int, std::optional<Pt> point, bool) {
            if (point != std::optional<Pt>(Pt{0, 0}))
                return false;
            taken << point;
            return true;
        };
        _board->setOverlay(overlay);
        boardSettle();
        QVERIFY(_board->overlayShown());
        const QPoint centre = _board->centreOf(Pt{4, 4}).toPoint();
        QCOMPARE(_board->grab().toImage().pixelColor(centre), QColor(Qt::red));

        QSignalSpy pressed(_board.get(), &GameRoomBoard::pressed);
        QSignalSpy moved(_board.get(), &GameRoomBoard::moved);
        QSignalSpy released(_board.get(), &GameRoomBoard::released);
        const QPoint corner = _board->centreOf(Pt{0, 0}).toPoint();
        QTest::mousePress(_board.get(), Qt::LeftButton, {}, corner);
        // The move and the release happen at a point the overlay would refuse, yet they follow the
        // press it took and must not reach the signals.
        QTest::mouseMove(_board.get(), centre);
        QTest::mouseRelease(_board.get(), Qt::LeftButton, {}, centre);
        QCOMPARE(taken.size(), 1);
        QCOMPARE(pressed.size() + moved.size() + released.size(), 0);
        // A press at (4, 4) is refused by takesPress and goes to the signals. Their third argument
        // is true for this right button.
        QTest::mousePress(_board.get(), Qt::RightButton, {}, centre);
        QTest::mouseRelease(_board.get(), Qt::RightButton, {}, centre);
        QCOMPARE(pressed.size(), 1);
        QVERIFY(pressed.at(0).at(1).value<std::optional<Pt>>() == std::optional<Pt>(Pt{4, 4}));
        QCOMPARE(pressed.at(0).at(2).toBool(), true);
        QCOMPARE(released.size(), 1);

        // An overlay with neither function set counts as none, and the corner press that was taken
        // before now reaches the signal.
        _board->setOverlay({});
        boardSettle();
        QVERIFY(!_board->overlayShown());
        QVERIFY(_board->grab().toImage().pixelColor(centre) != QColor(Qt::red));
        QTest::mousePress(_board.get(), Qt::LeftButton, {}, corner);
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(taken.size(), 1);
    }

    // A mouse press that loses its grab or its board ends as a cancel, once.
    void aLostPressIsCancelled_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("the grab lost") << false;
        QTest::newRow("the board hidden") << true;
    }
    void aLostPressIsCancelled()
    {
        QFETCH(bool, hide);
        QVERIFY(show(QSize(400, 400), boardScene(9)));
        QSignalSpy cancelled(_board.get(), &GameRoomBoard::cancelled);
        QSignalSpy released(_board.get(), &GameRoomBoard::released);
        QTest::mousePress(_board.get(), Qt::LeftButton, {}, _board->centreOf(Pt{2, 2}).toPoint());
        if (hide) {
            _board->hide();
        } else {
            // Sent straight to the board, this stands for losing the mouse grab to another widget.
            // sendEvent() delivers it before it returns.
            QEvent ungrab(QEvent::UngrabMouse);
            QApplication::sendEvent(_board.get(), &ungrab);
        }
        // The release comes after the press has already been cancelled, so it may cause neither a
        // released signal nor a second cancel.
        QTest::mouseRelease(_board.get(), Qt::LeftButton, {}, _board->centreOf(Pt{2, 2}).toPoint());
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(cancelled.at(0).at(0).toInt(), int(GameRoomBoard::kMousePointer));
        QCOMPARE(released.size(), 0);
    }
};

// Q_OBJECT stands in a source file here, so the code moc generates is included below, where the
// class is already complete.
KORVANE_TEST(TestGameRoomBoard)
#include "test_game_room_board.moc"
