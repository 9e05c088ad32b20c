/*
 * Paints boards and loupes into off-screen images, then checks chosen pixels, compares whole
 * images with each other, or compares them with stored golden images. The two render overloads
 * turn a painter into a QImage, and pixelOf finds the pixel to read by repeating the layout
 * arithmetic: a margin of 6% of the width, then equal pitches between the lines. Board lists are
 * indexed x + lines * y, with 0 for empty, 1 for black and 2 for white. The _data slots supply
 * rows, and Qt Test runs the slot of the same name once for each row.
 */
#include "support/golden_image.h"
#include "support/pixels.h"
#include "support/test_registry.h"
#include "ui/board/board_painter.h"
#include "ui/board/loupe_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

// Compared exactly in most places, so the pixels read for it must be fully covered by a line or
// star, with no antialiased blend of wood.
constexpr QRgb kLines = 0xFF3A2F1B;
constexpr QRgb kLoupeFace = 0xFFE8BC6A;

// Paints at a logical size of side × side. The image holds side * pixelRatio device pixels a side,
// so with side 400 and ratio 2 it is 800 wide while the painter is still told 400.
QImage render(const BoardPainter& painter, int side, qreal pixelRatio = 1)
{
    QImage image(int(side * pixelRatio), int(side * pixelRatio), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the QPainter is opened: the painter takes its scale from the image at
    // that moment.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    painter.paint(canvas, QSizeF(side, side));
    return image;
}

QImage render(const LoupePainter& loupe, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // What the loupe leaves unpainted stays at alpha 0, which is how the corner test recognises
    // the area outside the rounded corner.
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    loupe.paint(canvas, QSizeF(side, side));
    return image;
}

// The pixel whose centre a board point lands on, on a canvas of width w (scale 1).
QPoint pixelOf(int x, int y, int side, int lines)
{
    const qreal m = 0.06 * side, p = (side - 2 * m) / (lines - 1);
    return {int(std::floor(m + x * p + 1e-6)), int(std::floor(m + y * p + 1e-6))};
}

// Compares channel by channel, alpha included, so a colour is accepted when no single channel is
// off by more than the tolerance. It serves marks, whose small shapes may be slightly blended at
// their edges.
bool nearArgb(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QList<int> emptyBoard(int lines)
{
    return QList<int>(lines * lines, 0);
}

// A middle-game position with every kind of mark, a last move and a ghost.
BoardPainter showcase()
{
    BoardPainter painter(emptyBoard(19), 19);
    // Pairs are column, row; the loops below turn them into list indices, so {15, 3} becomes 15 +
    // 19 * 3 = 72.
    const int black[][2] = {{3, 3}, {15, 3}, {2, 15}, {9, 9}, {10, 10}, {4, 4}, {16, 16}, {13, 2}};
    const int white[][2] = {{3, 15}, {15, 15}, {16, 3}, {10, 9}, {9, 10}, {5, 4}, {14, 14}, {2, 13}};
    for (const auto& s : black)
        painter.board[s[0] + 19 * s[1]] = 1;
    for (const auto& s : white)
        painter.board[s[0] + 19 * s[1]] = 2;
    // (16, 16) carries all three marks.
    painter.dead = {3 + 19 * 3, 3 + 19 * 15, 16 + 19 * 16};
    // Each kind of mark is put on stones of both colours, because the marks change their look with
    // the stone beneath: here (15, 3) is black and (15, 15) is white.
    painter.inserted = {15 + 19 * 3, 15 + 19 * 15, 16 + 19 * 16};
    painter.seki = {2 + 19 * 15, 16 + 19 * 3, 16 + 19 * 16, 14 + 19 * 14};
    painter.lastIndex = 10 + 19 * 10;
    painter.ghost = Pt{12, 6};
    painter.ghostColor = 2;
    // The scale is transparency, not strength: 0 draws a solid stone and 100 draws nothing, as the
    // ghost test pins down.
    painter.ghostOpacity = 40;
    return painter;
}

}  // namespace

// The tests are private slots because Qt Test finds them through the meta-object. With Q_OBJECT in
// a .cpp file, the generated .moc has to be included after the class, at the end.
class TestBoardPainter : public QObject {
    Q_OBJECT
private slots:
    // The limits follow from the 400 canvas, where lines run from 24 to 376 and half a pitch is
    // 9.78. A tap therefore counts from about 14.22 to 385.78 on either axis. In rows that expect
    // no hit, x and y are placeholders and are not compared.
    void hitTestPoint_data()
    {
        QTest::addColumn<QPointF>("tap");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        const QSizeF c400(400, 400);
        QTest::newRow("on the first point") << QPointF(24, 24) << c400 << 19 << true << 0 << 0;
        QTest::newRow("just under half a pitch outside") << QPointF(14.3, 24) << c400 << 19 << true << 0 << 0;
        QTest::newRow("half a pitch outside") << QPointF(14, 24) << c400 << 19 << false << 0 << 0;
        QTest::newRow("above the board") << QPointF(24, 14) << c400 << 19 << false << 0 << 0;
        QTest::newRow("last point") << QPointF(376, 376) << c400 << 19 << true << 18 << 18;
        QTest::newRow("just inside the far edge") << QPointF(385.7, 376) << c400 << 19 << true << 18 << 18;
        QTest::newRow("beyond the far edge") << QPointF(386, 376) << c400 << 19 << false << 0 << 0;
        QTest::newRow("below the board") << QPointF(200, 386) << c400 << 19 << false << 0 << 0;
        // 3.6 pitches round up to column 4 and 3.4 round down to row 3, so the two axes together
        // show rounding to the nearest line rather than truncation.
        QTest::newRow("rounds to the nearest") << QPointF(24 + 3.6 * 19.5556, 24 + 3.4 * 19.5556) << c400 << 19
                                               << true << 4 << 3;
        QTest::newRow("9 lines centre") << QPointF(200, 200) << c400 << 9 << true << 4 << 4;
        // Margin and pitch come from the width alone: y 376 lies far below a canvas 100 high and
        // still gives row 18.
        QTest::newRow("height is not used") << QPointF(24, 376) << QSizeF(400, 100) << 19 << true << 0 << 18;
        QTest::newRow("canvas of no width") << QPointF(0, 0) << QSizeF(0, 0) << 19 << false << 0 << 0;
        // One line leaves no gap to divide the width by, so the pitch is undefined and the tap
        // must give no point.
        QTest::newRow("one line") << QPointF(200, 200) << c400 << 1 << false << 0 << 0;
    }
    void hitTestPoint()
    {
        QFETCH(QPointF, tap);
        QFETCH(QSizeF, canvas);
        QFETCH(int, lines);
        QFETCH(bool, hit);
        QFETCH(int, x);
        QFETCH(int, y);
        const std::optional<Pt> point = BoardPainter::hitTestPoint(tap, canvas, lines);
        QCOMPARE(point.has_value(), hit);
        if (hit)
            QCOMPARE(*point, (Pt{x, y}));
    }

    // The dot contrasts with what lies under it: white on a black stone, dark on a white stone or
    // an empty point. The last row has no last move; its dot colour is unused.
    void stonesAndLastMove_data()
    {
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<QRgb>("dot");
        QTest::newRow("on a black stone") << 9 + 19 * 9 << QRgb(0xFFFFFFFF);
        QTest::newRow("on a white stone") << 15 + 19 * 15 << QRgb(0xFF222222);
        QTest::newRow("on an empty point") << 6 + 19 * 6 << QRgb(0xFF222222);
        QTest::newRow("none") << -1 << QRgb(0);
    }
    void stonesAndLastMove()
    {
        QFETCH(int, lastIndex);
        QFETCH(QRgb, dot);
        BoardPainter painter(emptyBoard(19), 19);
        painter.board[3 + 19 * 3] = 1;
        painter.board[9 + 19 * 9] = 1;
        painter.board[15 + 19 * 15] = 2;
        painter.lastIndex = lastIndex;
        const QImage image = render(painter, 400);

        // This stone is not the last move in any row, so its centre shows the plain black stone.
        QVERIFY(brightness(image.pixel(pixelOf(3, 3, 400, 19))) < 0x60);
        // Up and left of the centre, where the light falls, and clear of the last-move dot.
        QVERIFY(brightness(image.pixel(pixelOf(15, 15, 400, 19) - QPoint(3, 3))) > 0xE0);
        // Pixel (5, 5) lies in the 24-pixel margin, outside the grid and clear of any stone.
        QCOMPARE(hex(image.pixel(5, 5)), hex(kWood));
        // Off the lines between two points.
        QCOMPARE(hex(image.pixel(pixelOf(6, 6, 400, 19) + QPoint(9, 9))), hex(kWood));
        if (lastIndex >= 0) {
            QCOMPARE(hex(image.pixel(pixelOf(lastIndex % 19, lastIndex / 19, 400, 19))), hex(dot));
        } else {
            // Without a last move both centres must be free of a dot: the empty point shows the
            // crossing lines and the black stone stays dark.
            QCOMPARE(hex(image.pixel(pixelOf(6, 6, 400, 19))), hex(kLines));
            QVERIFY(brightness(image.pixel(pixelOf(9, 9, 400, 19))) < 0x60);
        }
    }

    // Each list holds the coordinates used on both axes, so three values stand for nine stars. On
    // 7 lines the single value 3 leaves just the centre star.
    void starPoints_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("stars");
        QTest::newRow("9 lines") << 9 << QList<int>{2, 4, 6};
        QTest::newRow("13 lines") << 13 << QList<int>{3, 6, 9};
        QTest::newRow("19 lines") << 19 << QList<int>{3, 9, 15};
        QTest::newRow("7 lines keeps the stars on the board") << 7 << QList<int>{3};
    }
    void starPoints()
    {
        QFETCH(int, lines);
        QFETCH(QList<int>, stars);
        // Rendered at 800 so that a star is wide enough to cover the pixel two off its centre
        // completely, which the exact comparison below needs.
        const QImage image = render(BoardPainter(emptyBoard(lines), lines), 800);
        // Two pixels off a point diagonally lie off the lines: inside a star, or on the wood.
        for (int y = 0; y < lines; ++y) {
            for (int x = 0; x < lines; ++x) {
                const QRgb c = image.pixel(pixelOf(x, y, 800, lines) + QPoint(2, 2));
                const bool star = stars.contains(x) && stars.contains(y);
                QVERIFY2(c == (star ? kLines : kWood), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
        }
    }

    void ghost_data()
    {
        QTest::addColumn<int>("opacity");  // -1: none
        QTest::addColumn<QString>("looks");
        QTest::newRow("opacity 0 is a solid stone") << 0 << "stone";
        QTest::newRow("opacity 100 is invisible") << 100 << "empty";
        QTest::newRow("no opacity draws no ghost") << -1 << "empty";
        QTest::newRow("opacity 40 is between") << 40 << "between";
    }
    // The ghost's colour is left at its default and must match a black stone. The two extreme
    // opacities are compared as whole images, so a stray pixel anywhere fails; the middle one is
    // read at a single pixel.
    void ghost()
    {
        QFETCH(int, opacity);
        QFETCH(QString, looks);
        BoardPainter empty(emptyBoard(19), 19);
        BoardPainter stone(emptyBoard(19), 19);
        stone.board[5 + 19 * 7] = 1;
        BoardPainter ghost(emptyBoard(19), 19);
        ghost.ghost = Pt{5, 7};
        // A row of -1 leaves the painter's opacity unset, although a ghost point is given, and
        // nothing may be drawn.
        if (opacity >= 0)
            ghost.ghostOpacity = opacity;
        const QImage withGhost = render(ghost, 400);
        if (looks == QStringLiteral("stone"))
            QCOMPARE(withGhost, render(stone, 400));
        else if (looks == QStringLiteral("empty"))
            QCOMPARE(withGhost, render(empty, 400));
        else {
            // Four pixels off the centre is clear of the lines but still inside the stone, so the
            // two references are plain wood and plain stone. The margins of 30 keep the ghost
            // visibly apart from both.
            const QPoint at = pixelOf(5, 7, 400, 19) + QPoint(4, 4);
            const int seen = brightness(withGhost.pixel(at));
            QVERIFY(seen < brightness(render(empty, 400).pixel(at)) - 30);
            QVERIFY(seen > brightness(render(stone, 400).pixel(at)) + 30);
        }
    }

    // Where marks overlap, the expected colour at the centre shows which was painted last: with
    // dead and inserted both set on black, the cross colour FFF176 must win over the filled square
    // E8F1FF.
    void marks_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("dead");
        QTest::addColumn<bool>("inserted");
        QTest::addColumn<bool>("seki");
        QTest::addColumn<QPoint>("offset");  // from the stone's centre pixel
        QTest::addColumn<QRgb>("expected");  // 0: as the plain stone
        // On the 800 canvas the stone's centre falls at 48 + 9 * 39.11 = 400, so base is pixel
        // (400, 406), where the seki mark is read.
        const QPoint centre(0, 0), base(0, 6);
        QTest::newRow("dead on black") << 1 << true << false << false << centre << QRgb(0xFFFFF176);
        QTest::newRow("dead on white") << 2 << true << false << false << centre << QRgb(0xFFCC0000);
        QTest::newRow("inserted on black is filled") << 1 << false << true << false << centre << QRgb(0xFFE8F1FF);
        QTest::newRow("inserted on white is not filled") << 2 << false << true << false << centre << QRgb(0);
        QTest::newRow("seki on black") << 1 << false << false << true << base << QRgb(0xFFFFFFFF);
        QTest::newRow("seki on white") << 2 << false << false << true << base << QRgb(0xFF111111);
        QTest::newRow("the cross is drawn last") << 2 << true << true << true << centre << QRgb(0xFFCC0000);
        QTest::newRow("the cross over the square") << 1 << true << true << false << centre << QRgb(0xFFFFF176);
    }
    void marks()
    {
        QFETCH(int, colour);
        QFETCH(bool, dead);
        QFETCH(bool, inserted);
        QFETCH(bool, seki);
        QFETCH(QPoint, offset);
        QFETCH(QRgb, expected);
        const int index = 9 + 19 * 9;
        BoardPainter plain(emptyBoard(19), 19);
        plain.board[index] = colour;
        BoardPainter marked = plain;
        if (dead)
            marked.dead = {index};
        if (inserted)
            marked.inserted = {index};
        if (seki)
            marked.seki = {index};
        const QPoint at = pixelOf(9, 9, 800, 19) + offset;
        const QRgb seen = render(marked, 800).pixel(at);
        // Zero can serve as the marker because the real mark colours are opaque and so not zero.
        // It asks for the unmarked stone's colour at the same pixel.
        const QRgb want = expected ? expected : render(plain, 800).pixel(at);
        QVERIFY2(nearArgb(seen, want), qPrintable(hex(seen) + QStringLiteral(" is not ") + hex(want)));
    }

    // A list of the wrong length or a last move off the board paints what is valid.
    void malformedInput_data()
    {
        QTest::addColumn<QList<int>>("board");
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<QList<int>>("same");  // the board that paints alike, with no last move
        QList<int> fullBlack(19 * 19, 1);
        QList<int> shortBlack(100, 1);
        // 100 + 261 = 361 fills the board, so the padded list says openly what the short one must
        // be taken to mean: the missing points are empty.
        QList<int> shortPadded = shortBlack + QList<int>(261, 0);
        QTest::newRow("shorter list") << shortBlack << -1 << shortPadded;
        QTest::newRow("longer list") << QList<int>(500, 1) << -1 << fullBlack;
        QTest::newRow("empty list") << QList<int>() << -1 << emptyBoard(19);
        // 361 is the first index past the board, since the last point (18, 18) is 18 + 19 * 18 =
        // 360.
        QTest::newRow("last move at n × n") << shortPadded << 361 << shortPadded;
        QTest::newRow("last move far out") << shortPadded << (1 << 30) << shortPadded;
        // Index 200 is on the 19-line board but past the 100 entries given, and must be left
        // unmarked even so.
        QTest::newRow("last move beyond a short list") << shortBlack << 200 << shortPadded;
        QTest::newRow("last move below -1") << shortPadded << -7 << shortPadded;
    }
    void malformedInput()
    {
        QFETCH(QList<int>, board);
        QFETCH(int, lastIndex);
        QFETCH(QList<int>, same);
        BoardPainter painter(board, 19);
        painter.lastIndex = lastIndex;
        QCOMPARE(render(painter, 400), render(BoardPainter(same, 19), 400));
    }

    void degenerateSizesPaintWood_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("no lines") << 0;
        QTest::newRow("one line") << 1;
        QTest::newRow("negative") << -3;
    }
    // Stones, a last move and a solid ghost are all set, so any of them drawn on a board too small
    // for a pitch would show. Of the pixels read, (6, 6) is where the margin of a 100 canvas would
    // place the first point.
    void degenerateSizesPaintWood()
    {
        QFETCH(int, lines);
        BoardPainter painter(QList<int>(4, 1), lines);
        painter.lastIndex = 0;
        painter.ghost = Pt{0, 0};
        painter.ghostOpacity = 0;
        const QImage image = render(painter, 100);
        for (const QPoint& p : {QPoint(0, 0), QPoint(6, 6), QPoint(50, 50), QPoint(99, 99)})
            QCOMPARE(hex(image.pixel(p)), hex(kWood));
    }

    // The rendered pieces are kept between frames; a change of canvas or board size renders afresh.
    void reusedPainterPaintsAsFresh_data()
    {
        // Both rows return to their first setting in the third step, so pieces wrongly kept from
        // the second would show up as a difference from the fresh painter.
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<int>>("sides");
        QTest::newRow("sizes") << QList<int>{19, 19, 19} << QList<int>{400, 760, 400};
        QTest::newRow("lines") << QList<int>{19, 9, 19} << QList<int>{400, 400, 400};
    }
    void reusedPainterPaintsAsFresh()
    {
        QFETCH(QList<int>, lines);
        QFETCH(QList<int>, sides);
        BoardPainter reused = showcase();
        for (qsizetype k = 0; k < lines.size(); ++k) {
            reused.size = lines[k];
            BoardPainter fresh = showcase();
            // The showcase list keeps its 361 entries when the size becomes 9. Both painters read
            // it in the same changed way, so the comparison still holds.
            fresh.size = lines[k];
            QCOMPARE(render(reused, sides[k]), render(fresh, sides[k]));
        }
    }

    // The positions are worked out for a side of 800, since pixel() reads device pixels. Six
    // device pixels off the centre of (3, 3) is clear of the white dot but still on the black
    // stone.
    void highDensityCanvasUsesDevicePixels()
    {
        BoardPainter painter(emptyBoard(19), 19);
        painter.board[3 + 19 * 3] = 1;
        painter.board[15 + 19 * 15] = 2;
        painter.lastIndex = 3 + 19 * 3;
        const QImage image = render(painter, 400, 2);
        QCOMPARE(image.width(), 800);
        QCOMPARE(hex(image.pixel(pixelOf(3, 3, 800, 19))), hex(0xFFFFFFFF));
        QVERIFY(brightness(image.pixel(pixelOf(3, 3, 800, 19) + QPoint(6, 6))) < 0x60);
        QVERIFY(brightness(image.pixel(pixelOf(15, 15, 800, 19))) > 0xE0);
        QCOMPARE(hex(image.pixel(pixelOf(6, 6, 800, 19))), hex(kLines));
    }

    // The lines run from the first line to the last and end there: the device pixel just
    // outside each corner of the grid, diagonally, stays wood (a square end would reach it).
    void linesEndAtTheOuterLines()
    {
        const QImage image = render(BoardPainter(emptyBoard(19), 19), 400, 3);
        // At ratio 3 the grid runs from pixel 72 to pixel 1128. Pixel 70 on both axes must be
        // wood, while pixel 73 is still covered by the line.
        const QPoint first = pixelOf(0, 0, 1200, 19), last = pixelOf(18, 18, 1200, 19);
        for (const QPoint& outside : {first - QPoint(2, 2), QPoint(last.x() + 2, first.y() - 2),
                                      QPoint(first.x() - 2, last.y() + 2), last + QPoint(2, 2)})
            QCOMPARE(hex(image.pixel(outside)), hex(kWood));
        QCOMPARE(hex(image.pixel(first + QPoint(1, 1))), hex(kLines));
        QCOMPARE(hex(image.pixel(last - QPoint(1, 1))), hex(kLines));
    }

    void goldenBoard_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("400") << 400;
        QTest::newRow("760") << 760;
    }
    void goldenBoard()
    {
        QFETCH(int, side);
        // The comparison reports a mismatch as text and a match as an empty string. The side is
        // part of the image's name, so each size has its own reference.
        const QString error = golden::compare(render(showcase(), side), QStringLiteral("board_painter_%1").arg(side));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void loupeAtCornerShowsTheEdge()
    {
        QList<int> board = emptyBoard(19);
        board[1 + 19 * 1] = 1;
        board[2 + 19 * 0] = 2;
        board[3 + 19 * 3] = 1;  // outside the window
        // The window is five points wide and centred on the given point, so column x is drawn at
        // 75 + 30 * x: column -2 at 15, column 0 at 75 and column 2 at 135. Column 3 would fall at
        // 165, outside.
        const QImage image = render(LoupePainter(19, board, Pt{0, 0}, 1), 150);  // d = 30
        // Columns and rows -2 and -1 lie beyond the edge: face there; lines 0 to 2 run across.
        QCOMPARE(hex(image.pixel(15, 5)), hex(kLoupeFace));
        QCOMPARE(hex(image.pixel(45, 5)), hex(kLoupeFace));
        QCOMPARE(hex(image.pixel(75, 5)), hex(kLines));
        QCOMPARE(hex(image.pixel(135, 5)), hex(kLines));
        QCOMPARE(hex(image.pixel(140, 45)), hex(kLoupeFace));
        QCOMPARE(hex(image.pixel(5, 105)), hex(kLines));
        QCOMPARE(hex(image.pixel(0, 0)), hex(0));  // outside the rounded corner
        QVERIFY(brightness(image.pixel(105, 105)) < 0x60);
        QVERIFY(brightness(image.pixel(135, 75)) > 0xE0);
        // The cross on the centre, over the stone being placed at 0.6.
        QCOMPARE(hex(image.pixel(75, 75)), hex(0xFFD00000));
        // Eight pixels right of and above the centre, away from the cross. The black stone at 0.6
        // lets the face through, so the pixel is lighter than a solid stone and clearly darker
        // than the face.
        const int placed = brightness(image.pixel(83, 67));
        QVERIFY(placed > 0x40 && placed < brightness(kLoupeFace) - 30);
    }

    // The list has two entries for a 19-line board. Around the centre (1, 1), point (1, 0) is
    // index 1 and appears at (75, 45), while (2, 2) is index 40, past the end, and must look
    // empty.
    void loupeReadsOnlyTheList()
    {
        const QImage image = render(LoupePainter(19, QList<int>{0, 1}, Pt{1, 1}, 2), 150);
        QVERIFY(brightness(image.pixel(75, 45)) < 0x60);    // (1, 0) is in the list
        QCOMPARE(hex(image.pixel(105, 105)), hex(kLines));  // (2, 2) is not
    }

    void goldenLoupe_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("120") << 120;
        QTest::newRow("160") << 160;
    }
    void goldenLoupe()
    {
        QFETCH(int, side);
        // The stones lie within two lines of the centre (10, 10), so all four fall inside the
        // window.
        QList<int> board = emptyBoard(19);
        board[9 + 19 * 9] = 1;
        board[10 + 19 * 9] = 2;
        board[8 + 19 * 10] = 2;
        board[11 + 19 * 11] = 1;
        const QString error =
            golden::compare(render(LoupePainter(19, board, Pt{10, 10}, 1), side), QStringLiteral("loupe_%1").arg(side));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

KORVANE_TEST(TestBoardPainter)
#include "test_board_painter.moc"
