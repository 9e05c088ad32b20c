#include "support/golden_image.h"
#include "support/test_registry.h"
#include "ui/board/board_painter.h"
#include "ui/study/kt_overlay_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The overlay alone on a transparent canvas, or over the plain board with its stones.
QImage overlayImage(const KtOverlayPainter& overlay, int side, bool withBoard = false)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    if (withBoard)
        BoardPainter(overlay.board, overlay.size).paint(canvas, QSizeF(side, side));
    overlay.paint(canvas, QSizeF(side, side));
    return image;
}

int overlayIndex(int x, int y)
{
    return x + 9 * y;
}

// A 9-line board with a black stone at (1, 1) and a white one at (2, 1).
KtOverlayPainter overlayOnStones()
{
    KtOverlayPainter overlay;
    overlay.size = 9;
    overlay.board = QList<int>(81, 0);
    overlay.board[overlayIndex(1, 1)] = 1;
    overlay.board[overlayIndex(2, 1)] = 2;
    return overlay;
}

}  // namespace

class TestKtOverlayPainter : public QObject {
    Q_OBJECT
private slots:
    void geometry_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<qreal>("pitch");
        QTest::newRow("9 at 300, far corner") << 9 << 300 << QPoint(8, 8) << QPointF(282, 282) << 33.0;
        QTest::newRow("9 at 300, origin") << 9 << 300 << QPoint(0, 0) << QPointF(18, 18) << 33.0;
        QTest::newRow("19 at 760") << 19 << 760 << QPoint(18, 0) << QPointF(714.4, 45.6) << 37.15555555555556;
    }
    void geometry()
    {
        QFETCH(int, lines);
        QFETCH(int, width);
        QFETCH(QPoint, point);
        QFETCH(QPointF, centre);
        QFETCH(qreal, pitch);
        KtOverlayPainter overlay;
        overlay.size = lines;
        // Only the width counts: the plain board is square.
        const QSizeF canvas(width, width * 2);
        QCOMPARE(overlay.pitch(canvas), pitch);
        QCOMPARE(overlay.centre(point.x(), point.y(), canvas), centre);
    }

    // Every kind of mark on empty points, stones and in red, numbers below and from 100,
    // a red number and the range rectangle, over the plain board.
    void everyMark()
    {
        KtOverlayPainter overlay = overlayOnStones();
        const QStringList kinds = {u"CR"_s, u"SQ"_s, u"TR"_s, u"MA"_s, u"ST"_s, u"SH"_s, u"LB"_s, u"XX"_s};
        for (int i = 0; i < kinds.size(); ++i) {
            const KtMark mark{kinds[i], kinds[i] == u"LB" ? u"A"_s : QString()};
            overlay.marks[overlayIndex(i, 3)] = mark;
            overlay.marks[overlayIndex(i, 4)] = mark;
            overlay.board[overlayIndex(i, 4)] = 1;
            overlay.marks[overlayIndex(i, 5)] = mark;
            overlay.board[overlayIndex(i, 5)] = 2;
            overlay.marks[overlayIndex(i, 6)] = mark;
            overlay.redMarks.insert(overlayIndex(i, 6));
        }
        overlay.numbers[overlayIndex(1, 1)] = 99;
        overlay.numbers[overlayIndex(2, 1)] = 100;
        overlay.numbers[overlayIndex(3, 1)] = 7;
        overlay.numbers[overlayIndex(4, 1)] = 8;
        overlay.redNumbers.insert(overlayIndex(4, 1));
        overlay.rect = {5, 0, 7, 2};
        const QString error = golden::compare(overlayImage(overlay, 400, true), u"kt_overlay_marks_400"_s);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Colours read from the board under the point; a selected mark is red on any point.
    void circleColours_data()
    {
        QTest::addColumn<int>("stone");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("on black") << 1 << false << QRgb(0xFFFFFFFF);
        QTest::newRow("on white") << 2 << false << QRgb(0xFF000000);
        QTest::newRow("on empty") << 0 << false << QRgb(0xFF222222);
        QTest::newRow("selected on black") << 1 << true << QRgb(0xFFD00000);
        QTest::newRow("selected on empty") << 0 << true << QRgb(0xFFD00000);
    }
    void circleColours()
    {
        QFETCH(int, stone);
        QFETCH(bool, red);
        QFETCH(QRgb, colour);
        KtOverlayPainter overlay;
        overlay.size = 9;
        overlay.board = QList<int>(81, 0);
        overlay.board[overlayIndex(4, 4)] = stone;
        overlay.marks[overlayIndex(4, 4)] = KtMark{u"CR"_s, {}};
        if (red)
            overlay.redMarks.insert(overlayIndex(4, 4));
        const QImage image = overlayImage(overlay, 300);
        // The circle's outline crosses x 159 (centre 150, radius 0.3 × 33); its inside stays clear.
        QCOMPARE(image.pixel(159, 150), colour);
        QCOMPARE(qAlpha(image.pixel(150, 150)), 0);
    }

    // Points off the board, a board shorter than the size and a rectangle of three
    // numbers paint nothing.
    void nothingOffTheBoard()
    {
        KtOverlayPainter overlay;
        overlay.size = 9;
        overlay.board = {1, 2};
        overlay.marks[81] = KtMark{u"CR"_s, {}};
        overlay.marks[-1] = KtMark{u"MA"_s, {}};
        overlay.numbers[81] = 5;
        overlay.numbers[-9] = 5;
        overlay.rect = {0, 0, 8};
        QCOMPARE(overlayImage(overlay, 300), overlayImage(KtOverlayPainter(), 300));
        overlay.marks[80] = KtMark{u"SQ"_s, {}};
        QVERIFY(overlayImage(overlay, 300) != overlayImage(KtOverlayPainter(), 300));
    }
};

KORVANE_TEST(TestKtOverlayPainter)
#include "test_kt_overlay_painter.moc"
