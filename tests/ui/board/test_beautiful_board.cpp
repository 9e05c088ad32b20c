/*
 * Checks the picture board: its fixed geometry, asset paths and scaling, the painter, the asset
 * loader and the view that joins them. Painter and view are judged by single pixels at grid
 * points, and whole views also against golden images. Solid-coloured asset files in a temporary
 * folder make it plain which picture a pixel came from. Loads finish only when events run, so a
 * test looks before and after letting the event loop turn. A view given a folder that does not
 * exist shows the drawn board instead.
 */
#include "support/golden_image.h"
#include "support/pixels.h"
#include "support/test_registry.h"
#include "ui/board/beautiful_board.h"
#include "ui/board/image_asset_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

namespace {


// Compares each colour channel on its own and leaves alpha out. The slack is for board pictures
// stored as JPEG, whose colours may come back slightly changed.
bool nearRgb(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The pixel whose centre the point (x, y) lands on, at the picture's scale.
QPoint pixelOf(int step, int x, int y)
{
    // The small addition keeps a coordinate that should be whole from falling one pixel short: 15
    // + 3 × 29.33… may come out just under 103 and would floor to 102.
    return {int(std::floor(BeautifulGoban::cx(step, x) + 1e-6)), int(std::floor(BeautifulGoban::cy(step, y) + 1e-6))};
}

QImage render(const BeautifulBoardPainter& painter)
{
    // The picture has the natural size of the step, so board coordinates are pixel coordinates and
    // pixelOf can be used on the result unscaled.
    const QSize size(int(BeautifulGoban::extW(painter.sizeStep)), int(BeautifulGoban::extH(painter.sizeStep)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    painter.paint(canvas, QSizeF(size));
    return image;
}

QImage grab(QWidget& view)
{
    // Paints the widget at once without running the event loop, so a grab right after a setter
    // shows the state before any queued load is delivered.
    return view.grab().toImage();
}

// Lets queued loads and their deliveries run.
void settle()
{
    // Several passes, since handling one event may queue another. The count is fixed because some
    // callers check that nothing changes, which leaves no condition to wait for.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QList<int> emptyBoard()
{
    // 19 × 19 points, indexed x + 19 * y; 0 is empty, 1 black and 2 white.
    return QList<int>(361, 0);
}

// Asset pictures written to a temporary folder laid out like the application's assets.
class Assets {
public:
    // The folder is removed with this object, so an Assets must outlive the views that load from
    // it; the tests declare it first.
    QString root() const { return _dir.path(); }
    void board(int step, int colour, QRgb fill)
    {
        const QSize size(int(BeautifulGoban::extW(step)), int(BeautifulGoban::extH(step)));
        // JPEG is lossy even at the highest quality, so this fill is read back with nearRgb and
        // not compared exactly.
        write(BeautifulGoban::bgPath(step, colour), solid(size, fill), "JPG");
    }
    void stones(int step, QRgb black, QRgb white)
    {
        // One size serves every step: the painter fits a stone picture to the stone's square, and
        // a single colour survives the scaling.
        write(BeautifulGoban::stonePath(step, false), solid(QSize(64, 64), black), "PNG");
        write(BeautifulGoban::stonePath(step, true), solid(QSize(64, 64), white), "PNG");
    }

private:
    void write(const QString& path, const QImage& image, const char* format)
    {
        const QString file = QDir(_dir.path()).filePath(path);
        // Saving an image does not create folders, and the asset paths are several levels deep.
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(image.save(file, format, 100));
    }
    QTemporaryDir _dir;
};

}  // namespace

// Each test slot takes its rows from the slot of the same name ending in _data, where there is
// one. The class has no members, so every row builds its own painter, view or loader and the order
// of tests does not matter.
class TestBeautifulBoard : public QObject {
    Q_OBJECT
private slots:
    void hitTest_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("first point") << QPointF(15, 16) << 0 << 19 << true << 0 << 0;
        QTest::newRow("-0.48 rounds to the first line") << QPointF(1, 1) << 0 << 19 << true << 0 << 0;
        QTest::newRow("last point") << QPointF(543, 569) << 0 << 19 << true << 18 << 18;
        QTest::newRow("-0.51 rounds off the board") << QPointF(0, 0) << 0 << 19 << false << 0 << 0;
        QTest::newRow("beyond the last line") << QPointF(558, 300) << 0 << 19 << false << 0 << 0;
        // Three pitches are 88 across but 92.2 down, so one pitch used for both axes would drift
        // apart further along the board.
        QTest::newRow("pitches differ per axis") << QPointF(103, 108.2) << 0 << 19 << true << 3 << 3;
        QTest::newRow("middle at step 2") << QPointF(358.5, 377.5) << 2 << 19 << true << 9 << 9;
        QTest::newRow("step 9 is step 4") << QPointF(26, 27) << 9 << 19 << true << 0 << 0;
        QTest::newRow("step -1 is step 0") << QPointF(15, 16) << -1 << 19 << true << 0 << 0;
        // The same position hits on 19 lines. The pictures have 19 lines drawn in, so any other
        // count has to give no point, even in the middle of the board as in the next row.
        QTest::newRow("13 lines") << QPointF(15, 16) << 0 << 13 << false << 0 << 0;
        QTest::newRow("9 lines") << QPointF(279, 292.5) << 0 << 9 << false << 0 << 0;
    }
    void hitTest()
    {
        QFETCH(QPointF, pos);
        QFETCH(int, step);
        QFETCH(int, lines);
        QFETCH(bool, hit);
        QFETCH(int, x);
        QFETCH(int, y);
        const std::optional<Pt> point = BeautifulGoban::hitTest(pos, step, lines);
        QCOMPARE(point.has_value(), hit);
        // Rows without a hit carry 0, 0 only to fill the columns.
        if (hit)
            QCOMPARE(*point, (Pt{x, y}));
    }

    void geometry_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QSizeF>("ext");
        QTest::addColumn<QPointF>("line0");
        QTest::addColumn<QPointF>("line18");
        QTest::addColumn<qreal>("radius");
        // The radius is a figure of its own for each step and not half a pitch: 16 here against
        // 29.33 / 2 = 14.67, so the squares of neighbouring stones overlap.
        QTest::newRow("0") << 0 << QSizeF(558, 586) << QPointF(15, 16) << QPointF(543, 569) << 16.0;
        QTest::newRow("1") << 1 << QSizeF(649, 681) << QPointF(19, 19) << QPointF(630, 661) << 20.0;
        QTest::newRow("2") << 2 << QSizeF(717, 755) << QPointF(21, 22) << QPointF(696, 733) << 20.0;
        QTest::newRow("3") << 3 << QSizeF(796, 838) << QPointF(22, 24) << QPointF(773, 812) << 22.5;
        QTest::newRow("4") << 4 << QSizeF(895, 940) << QPointF(26, 27) << QPointF(868, 912) << 25.0;
        QTest::newRow("5 is held at 4") << 5 << QSizeF(895, 940) << QPointF(26, 27) << QPointF(868, 912) << 25.0;
    }
    void geometry()
    {
        QFETCH(int, step);
        QFETCH(QSizeF, ext);
        QFETCH(QPointF, line0);
        QFETCH(QPointF, line18);
        QFETCH(qreal, radius);
        QCOMPARE(QSizeF(BeautifulGoban::extW(step), BeautifulGoban::extH(step)), ext);
        QCOMPARE(QPointF(BeautifulGoban::cx(step, 0), BeautifulGoban::cy(step, 0)), line0);
        QCOMPARE(QPointF(BeautifulGoban::cx(step, 18), BeautifulGoban::cy(step, 18)), line18);
        // 19 lines leave 18 gaps: at step 0 the pitch across is (543 - 15) / 18 = 29.33.
        QCOMPARE(BeautifulGoban::pitchX(step), (line18.x() - line0.x()) / 18);
        QCOMPARE(BeautifulGoban::pitchY(step), (line18.y() - line0.y()) / 18);
        QCOMPARE(BeautifulGoban::stoneR(step), radius);
    }

    void bgPathOfEveryStepAndColour_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("path");
        const char* dirs[] = {"558_586", "649_681", "717_755", "796_838", "895_940"};
        for (int step = 0; step < 5; ++step)
            for (int colour = 0; colour < 4; ++colour)
                QTest::addRow("step %d colour %d", step, colour)
                    << step << colour
                    << QStringLiteral("assets/img/goban/%1/%1_0%2.jpg").arg(QLatin1String(dirs[step])).arg(colour + 1);
        // Written out in full, as the loop above builds its paths by a formula of its own. Colours
        // count from 0 but files from 01, so colour 2 is file 03.
        QTest::newRow("step 1 colour 2") << 1 << 2 << "assets/img/goban/649_681/649_681_03.jpg";
        // Step and colour are each held in range: 9 becomes 4, and 7 becomes 3, which is file 04.
        QTest::newRow("step 9 colour 7") << 9 << 7 << "assets/img/goban/895_940/895_940_04.jpg";
        QTest::newRow("step -2 colour -1") << -2 << -1 << "assets/img/goban/558_586/558_586_01.jpg";
    }
    void bgPathOfEveryStepAndColour()
    {
        QFETCH(int, step);
        QFETCH(int, colour);
        QFETCH(QString, path);
        QCOMPARE(BeautifulGoban::bgPath(step, colour), path);
    }

    void stonePath_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("white");
        QTest::addColumn<QString>("path");
        QTest::newRow("step 0 white") << 0 << true << "assets/img/goban/558_586/goishi_w.png";
        QTest::newRow("step 0 black") << 0 << false << "assets/img/goban/558_586/goishi_b.png";
        QTest::newRow("step 3 black") << 3 << false << "assets/img/goban/796_838/goishi_b.png";
        // The step is held at 4 here too, so board and stones come from the same folder.
        QTest::newRow("step 7 white") << 7 << true << "assets/img/goban/895_940/goishi_w.png";
    }
    void stonePath()
    {
        QFETCH(int, step);
        QFETCH(bool, white);
        QFETCH(QString, path);
        QCOMPARE(BeautifulGoban::stonePath(step, white), path);
    }

    void beautyFitBox_data()
    {
        const qreal inf = std::numeric_limits<qreal>::infinity();
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRectF>("box");
        // The tighter side sets the scale: 300 / 558 = 0.538 makes the board 315.05 high, and the
        // spare height is halved above and below.
        QTest::newRow("narrow space") << QSizeF(300, 1000) << 300.0 / 558
                                      << QRectF(0, (1000 - 586 * 300.0 / 558) / 2, 300, 586 * 300.0 / 558);
        // The scale stops at 1, so a larger space only centres the board: (1000 - 558) / 2 = 221
        // and (1000 - 586) / 2 = 207.
        QTest::newRow("larger space") << QSizeF(1000, 1000) << 1.0 << QRectF(221, 207, 558, 586);
        QTest::newRow("low space") << QSizeF(1000, 293) << 0.5 << QRectF(360.5, 0, 279, 293);
        // An infinite side neither limits the scale nor has a middle, so the box starts at 0 on
        // that axis.
        QTest::newRow("unbounded width") << QSizeF(inf, 293) << 0.5 << QRectF(0, 0, 279, 293);
        QTest::newRow("unbounded both") << QSizeF(inf, inf) << 1.0 << QRectF(0, 0, 558, 586);
        // No space must not give a scale of 0: the board keeps its natural size, centred on the
        // origin, hence -558 / 2 = -279.
        QTest::newRow("no space") << QSizeF(0, 0) << 1.0 << QRectF(-279, -293, 558, 586);
        // A width that is not a number is treated like an unbounded one, while the height is still
        // centred.
        QTest::newRow("undefined") << QSizeF(qQNaN(), 1000) << 1.0 << QRectF(0, 207, 558, 586);
    }
    void beautyFitBox()
    {
        QFETCH(QSizeF, available);
        QFETCH(qreal, scale);
        QFETCH(QRectF, box);
        const QSizeF natural(558, 586);
        QCOMPARE(BeautyFit::scale(available, natural), scale);
        QCOMPARE(BeautyFit::box(available, natural), box);
    }

    void beautyFitPlacesTheView()
    {
        auto* view = new BeautifulBoardView(0, 0, nullptr, QStringLiteral("/nonexistent"));
        BeautyFit fit(view, view->sizeHint());
        QCOMPARE(fit.sizeHint(), QSize(558, 586));
        fit.show();  // a hidden widget hears of its size only when shown
        fit.resize(300, 1000);
        QCOMPARE(view->geometry(), QRect(0, 342, 300, 315));  // 315.05… high
        // Positions are in the scaled view's own pixels and must be turned back to natural size
        // before the hit test. The axes scale separately, because the height was cut to a whole
        // 315.
        QCOMPARE(view->hitTest(QPointF(15 * 300.0 / 558, 16 * 315.0 / 586)), (std::optional<Pt>(Pt{0, 0})));
        QCOMPARE(view->hitTest(QPointF(543 * 300.0 / 558, 569 * 315.0 / 586)), (std::optional<Pt>(Pt{18, 18})));
        QCOMPARE(view->hitTest(QPointF(0, 0)), std::optional<Pt>());
        fit.resize(1000, 1000);
        QCOMPARE(view->geometry(), QRect(221, 207, 558, 586));
        view->setSizeStep(4);
        // The fit holds the natural size it was given, so a change of step has to be followed by
        // the view's new size hint.
        fit.setNaturalSize(view->sizeHint());
        // (1000 - 895) / 2 = 52.5 rounds up to 53; the height leaves exactly 30.
        QCOMPARE(view->geometry(), QRect(53, 30, 895, 940));  // x 52.5
    }

    void drawnPieces_data()
    {
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<QRgb>("dot");  // 0: no dot
        QTest::newRow("on a black stone") << 3 + 19 * 3 << QRgb(0xFFFFFFFF);
        QTest::newRow("on a white stone") << 15 + 19 * 15 << QRgb(0xFF222222);
        QTest::newRow("an empty point gets none") << 9 + 19 * 9 << QRgb(0);
        QTest::newRow("none") << -1 << QRgb(0);
    }
    void drawnPieces()
    {
        QFETCH(int, lastIndex);
        QFETCH(QRgb, dot);
        BeautifulBoardPainter painter;
        painter.board = emptyBoard();
        painter.board[3 + 19 * 3] = 1;
        painter.board[15 + 19 * 15] = 2;
        painter.lastIndex = lastIndex;
        const QImage image = render(painter);
        QCOMPARE(image.size(), QSize(558, 586));
        QCOMPARE(hex(image.pixel(5, 5)), hex(kWood));
        // Without a board picture the ground is plain wood, even on the middle point. In the row
        // with the last move there, 9 + 19 * 9 = 180, this also shows that no dot was drawn.
        QCOMPARE(hex(image.pixel(pixelOf(0, 9, 9))), hex(kWood));
        // Read about 8 pixels off the centre: clear of the last move's dot, yet well within the
        // radius of 16.
        QVERIFY(brightness(image.pixel(pixelOf(0, 3, 3) + QPoint(6, 6))) < 0x60);
        QVERIFY(brightness(image.pixel(pixelOf(0, 15, 15) - QPoint(5, 5))) > 0xE0);
        // A zero dot means there is nothing to compare; otherwise the index is split back into
        // column and row.
        if (dot)
            QCOMPARE(hex(image.pixel(pixelOf(0, lastIndex % 19, lastIndex / 19))), hex(dot));
    }

    void pictures()
    {
        const QRgb board = 0xFF3366CC, black = 0xFFCC0000, white = 0xFF00AA00;
        BeautifulBoardPainter painter;
        painter.sizeStep = 1;
        painter.boardImage = solid(QSize(649, 681), board);
        painter.blackStoneImage = solid(QSize(64, 64), black);
        painter.whiteStoneImage = solid(QSize(64, 64), white);
        painter.board = emptyBoard();
        painter.board[4 + 19 * 4] = 1;
        painter.board[10 + 19 * 4] = 2;
        painter.ghost = Pt{7, 7};
        painter.ghostColor = 2;
        // The opacity is in percent, so the ghost is an even mix of stone and board.
        painter.ghostOpacity = 50;
        const QImage image = render(painter);
        QCOMPARE(hex(image.pixel(5, 5)), hex(board));
        // Stone pictures fill the square of side 2R on their point.
        QCOMPARE(hex(image.pixel(pixelOf(1, 4, 4))), hex(black));
        // 18 across and 18 down is 25 pixels from the centre, outside a circle of radius 20 but
        // inside its square, so the picture must not be clipped to a disc.
        QCOMPARE(hex(image.pixel(pixelOf(1, 4, 4) + QPoint(18, 18))), hex(black));
        QCOMPARE(hex(image.pixel(pixelOf(1, 10, 4) - QPoint(18, 18))), hex(white));
        // The channel averages of board and white stone: red 51 / 2 = 25, green (102 + 170) / 2 =
        // 136, blue 204 / 2 = 102. The comparison allows 2 for rounding in the blend.
        const QRgb half = qRgb((qRed(board) + qRed(white)) / 2, (qGreen(board) + qGreen(white)) / 2,
                               (qBlue(board) + qBlue(white)) / 2);
        QVERIFY2(nearRgb(image.pixel(pixelOf(1, 7, 7)), half, 2), qPrintable(hex(image.pixel(pixelOf(1, 7, 7)))));
    }

    // A list of the wrong length or a last move off the board paints what is valid.
    void malformedInput_data()
    {
        QTest::addColumn<QList<int>>("board");
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<QList<int>>("same");  // the board that paints alike, with no last move
        QList<int> shortBlack(100, 2);
        QList<int> shortPadded = shortBlack + QList<int>(261, 0);
        QTest::newRow("shorter list") << shortBlack << -1 << shortPadded;
        QTest::newRow("longer list") << QList<int>(400, 1) << -1 << QList<int>(361, 1);
        // Index 370 exists in this list of 400 but lies past the last point, 360, so the length of
        // the list alone is no valid bound.
        QTest::newRow("last move beyond the board") << QList<int>(400, 1) << 370 << QList<int>(361, 1);
        // The reverse case: 150 is a point of the board but beyond the list's 100 entries, so it
        // must not be read.
        QTest::newRow("last move beyond the list") << shortBlack << 150 << shortPadded;
        QTest::newRow("last move far out") << shortBlack << (1 << 30) << shortPadded;
    }
    void malformedInput()
    {
        QFETCH(QList<int>, board);
        QFETCH(int, lastIndex);
        QFETCH(QList<int>, same);
        BeautifulBoardPainter painter;
        painter.board = board;
        painter.lastIndex = lastIndex;
        BeautifulBoardPainter expected;
        expected.board = same;
        QCOMPARE(render(painter), render(expected));
    }

    void loaderReadsOnALaterTurn()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("a")));
        QVERIFY(solid(QSize(7, 5), 0xFF112233).save(dir.filePath(QStringLiteral("a/b.png"))));
        ImageAssetLoader loader(dir.path());
        QObject requester;
        const Pending<QImage> picture = loader.load(QStringLiteral("a/b.png"), &requester);
        // No event has run since the call, so even a file that is there must not be delivered from
        // within load.
        QVERIFY(!picture.isDone());
        QTRY_VERIFY(picture.isDone());
        QVERIFY(picture.outcome()->ok());
        QCOMPARE(picture.outcome()->value().size(), QSize(7, 5));
        QCOMPARE(hex(picture.outcome()->value().pixel(3, 2)), hex(0xFF112233));
    }

    void loaderFails_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a picture") << "garbage";
        // This row and the next load the good picture, so only the missing object can make them
        // fail.
        QTest::newRow("requester gone first") << "requester";
        QTest::newRow("loader gone first") << "loader";
    }
    void loaderFails()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QVERIFY(solid(QSize(4, 4), 0xFF000000).save(dir.filePath(QStringLiteral("good.png"))));
        QFile garbage(dir.filePath(QStringLiteral("garbage.png")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("\x89PNG but not really");
        // Closing writes the buffered bytes out before the loader reads the file.
        garbage.close();

        auto loader = std::make_unique<ImageAssetLoader>(dir.path());
        auto requester = std::make_unique<QObject>();
        const QString path = how == QStringLiteral("missing")   ? QStringLiteral("none.png")
                             : how == QStringLiteral("garbage") ? QStringLiteral("garbage.png")
                                                                : QStringLiteral("good.png");
        const Pending<QImage> picture = loader->load(path, requester.get());
        // Dropped before any event runs, while the load is still waiting its turn.
        if (how == QStringLiteral("requester"))
            requester.reset();
        if (how == QStringLiteral("loader"))
            loader.reset();
        // The result must still arrive, as a failure: a caller holding the Pending would otherwise
        // wait for ever.
        QTRY_VERIFY(picture.isDone());
        QVERIFY(!picture.outcome()->ok());
    }

    void viewShowsPicturesWhenTheyArrive()
    {
        const QRgb blue = 0xFF2050D0, red = 0xFFD02020, yellow = 0xFFE0E020;
        Assets assets;
        assets.board(0, 0, blue);
        assets.stones(0, red, yellow);
        BeautifulBoardView view(0, 0, nullptr, assets.root());
        view.resize(view.sizeHint());
        QList<int> board = emptyBoard();
        board[3 + 19 * 3] = 1;
        board[5 + 19 * 5] = 2;
        view.setBoard(board);

        // Taken before any event runs, so the drawn board and stones must stand in for the
        // pictures.
        const QImage drawn = grab(view);
        QCOMPARE(hex(drawn.pixel(5, 5)), hex(kWood));
        QVERIFY(brightness(drawn.pixel(pixelOf(0, 3, 3) + QPoint(6, 6))) < 0x60);

        QTRY_VERIFY(nearRgb(grab(view).pixel(5, 5), blue));
        // No events run between the wait and this grab, so the stone pictures must be there by the
        // time the board's is.
        const QImage shown = grab(view);
        QVERIFY(nearRgb(shown.pixel(pixelOf(0, 3, 3)), red));
        QVERIFY(nearRgb(shown.pixel(pixelOf(0, 5, 5)), yellow));
    }

    void viewKeepsItsPictureUntilTheNewOneArrives()
    {
        const QRgb blue = 0xFF2050D0, green = 0xFF20B040, magenta = 0xFFC020C0, red = 0xFFD02020,
                   cyan = 0xFF20C0C0;
        Assets assets;
        assets.board(0, 0, blue);
        assets.board(0, 1, green);
        assets.board(1, 1, magenta);
        assets.stones(0, red, red);
        assets.stones(1, cyan, cyan);
        BeautifulBoardView view(0, 0, nullptr, assets.root());
        view.resize(view.sizeHint());
        QList<int> board = emptyBoard();
        board[3 + 19 * 3] = 1;
        view.setBoard(board);
        QTRY_VERIFY(nearRgb(grab(view).pixel(5, 5), blue));

        // Assets holds no file for this colour at step 0, so the load fails and the blue board
        // must stay.
        view.setBoardColor(2);  // no such picture: ignored
        settle();
        QVERIFY(nearRgb(grab(view).pixel(5, 5), blue));

        // Colour 1 has a file and would load, but colour 3, which has none, is asked for before
        // events run. The late green picture must not replace the blue one.
        view.setBoardColor(1);  // overtaken before it arrives: dropped
        view.setBoardColor(3);
        settle();
        QVERIFY(nearRgb(grab(view).pixel(5, 5), blue));

        // Asking again for the colour dropped above must start a new load.
        view.setBoardColor(1);
        QVERIFY(nearRgb(grab(view).pixel(5, 5), blue));
        settle();
        QVERIFY(nearRgb(grab(view).pixel(5, 5), green));

        view.setSizeStep(1);
        QCOMPARE(view.sizeHint(), QSize(649, 681));
        view.resize(view.sizeHint());
        // The new geometry applies at once while the old pictures remain: the red stone is already
        // found at step 1's position for (3, 3).
        const QImage meanwhile = grab(view);
        QVERIFY(nearRgb(meanwhile.pixel(5, 5), green));
        QVERIFY(nearRgb(meanwhile.pixel(pixelOf(1, 3, 3)), red));
        settle();
        const QImage arrived = grab(view);
        QVERIFY(nearRgb(arrived.pixel(5, 5), magenta));
        QVERIFY(nearRgb(arrived.pixel(pixelOf(1, 3, 3)), cyan));

        // Gone with loads under way: nothing arrives afterwards.
        auto* leaving = new BeautifulBoardView(1, 1, nullptr, assets.root());
        // Both loads are still queued here. The turns that follow would run any delivery that
        // still reached for the deleted view.
        delete leaving;
        settle();
    }

    void goldenView_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("step 0") << 0;
        QTest::newRow("step 3") << 3;
    }
    void goldenView()
    {
        QFETCH(int, step);
        BeautifulBoardView view(step, 0, nullptr, QStringLiteral("/nonexistent"));
        view.resize(view.sizeHint());
        QList<int> board = emptyBoard();
        // The four stones around the middle touch, so the golden image also fixes how overlapping
        // neighbours are drawn.
        const int black[] = {3 + 19 * 3, 15 + 19 * 3, 9 + 19 * 9, 10 + 19 * 10, 2 + 19 * 15, 16 + 19 * 16};
        const int white[] = {3 + 19 * 15, 15 + 19 * 15, 10 + 19 * 9, 9 + 19 * 10, 16 + 19 * 3, 14 + 19 * 14};
        for (int i : black)
            board[i] = 1;
        for (int i : white)
            board[i] = 2;
        view.setBoard(board);
        // Dead, inserted and seki marks each go on one black and one white stone, so both
        // colourings of every mark are in the picture.
        view.setDead({3 + 19 * 3, 3 + 19 * 15});
        view.setInserted({15 + 19 * 3, 15 + 19 * 15});
        view.setSeki({2 + 19 * 15, 16 + 19 * 3});
        view.setLastIndex(10 + 19 * 10);
        view.setGhost(Pt{12, 6});
        view.setGhostOpacity(40);
        // Lets the loads from the missing folder fail first, so the grab shows the lasting state
        // of a view without pictures.
        settle();
        const QString error = golden::compare(grab(view), QStringLiteral("beautiful_board_step%1").arg(step));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

KORVANE_TEST(TestBeautifulBoard)
#include "test_beautiful_board.moc"
