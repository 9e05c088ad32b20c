#include "localservice/ai_fixtures.h"
#include "support/golden_image.h"
#include "support/test_registry.h"
#include "ui/ai/ai_overlay_painter.h"
#include "ui/board/board_painter.h"

#include "ai_flow_rig.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSide = 300;  // 9 lines: margin 18, pitch 33

int pt9(int x, int y)
{
    return x + 9 * y;
}

QImage overlayOver(const QList<AiOverlayPainter>& layers, int lastIndex = -1)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    BoardPainter plain(layers.first().board, layers.first().size);
    plain.lastIndex = lastIndex;
    plain.paint(canvas, QSizeF(kSide, kSide));
    for (const AiOverlayPainter& layer : layers)
        layer.paint(canvas, QSizeF(kSide, kSide));
    return image;
}

AiOverlayPainter overlay9(std::initializer_list<std::pair<int, int>> stones)
{
    AiOverlayPainter overlay;
    overlay.size = 9;
    overlay.board = QList<int>(81, 0);
    for (const auto& [i, colour] : stones)
        overlay.board[i] = colour;
    return overlay;
}

void expectGolden(const QImage& image, const QString& name)
{
    const QString error = golden::compare(image, name);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

}  // namespace

class TestAiOverlayPainter : public QObject {
    Q_OBJECT
private slots:
    // Ranked discs, the first blue and the rest green, and the cross of the move played
    // drawn over disc 2.
    void discs()
    {
        AiOverlayPainter overlay = overlay9({{pt9(4, 4), 1}, {pt9(5, 4), 2}});
        overlay.marks = {{pt9(2, 2), 1}, {pt9(6, 2), 2}, {pt9(2, 6), 4}, {pt9(6, 6), 5}};
        overlay.actual = pt9(6, 2);
        const QImage image = overlayOver({overlay}, pt9(5, 4));
        expectGolden(image, u"ai_overlay_discs_300"_s);
        // The disc's fill at 85 % over the wood, beside its digit.
        const QColor first = image.pixelColor(18 + 2 * 33 - 10, 18 + 2 * 33);
        QVERIFY2(first.blue() > 150 && first.red() < 100, qPrintable(first.name()));
        const QColor other = image.pixelColor(18 + 2 * 33 - 10, 18 + 6 * 33);
        QVERIFY2(other.green() > 100 && other.blue() < 100, qPrintable(other.name()));
    }

    // On a screen of two device pixels a pixel the discs are drawn at that density: an
    // edge twice as long fades over about one device pixel, where a disc drawn at one
    // pixel a pixel and enlarged fades over two, in about twice as many pixels again.
    void discsAreSharpOnDenseScreens()
    {
        AiOverlayPainter overlay = overlay9({});
        overlay.marks = {{pt9(2, 2), 1}, {pt9(6, 6), 2}};
        const auto painted = [&overlay](qreal ratio) {
            QImage image(QSize(kSide, kSide) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter canvas(&image);
            overlay.paint(canvas, QSizeF(kSide, kSide));
            return image;
        };
        // Pixels of a disc's fading edge: the fill is 85 % opaque and the digits on it
        // more, so only the edge lies below 200.
        const auto edge = [](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 200;
            return count;
        };
        const int dense = edge(painted(2));
        const int single = edge(painted(1));
        QVERIFY2(dense < 3 * single, qPrintable(u"%1 against %2 at one pixel a pixel"_s.arg(dense).arg(single)));
    }

    // Numbers below 10 and from 10 on, on black and on white stones.
    void numbers()
    {
        AiOverlayPainter overlay = overlay9({});
        for (int k = 0; k < 12; ++k) {
            const int i = pt9(1 + k % 6, 2 + 2 * (k / 6));
            overlay.board[i] = k % 2 ? 2 : 1;
            overlay.numbers[i] = k < 6 ? k + 1 : k + 6;
        }
        expectGolden(overlayOver({overlay}), u"ai_overlay_numbers_300"_s);
    }

    // "？" yellow on a black stone, red on a white stone and on an empty point.
    void question()
    {
        QList<AiOverlayPainter> layers;
        for (int i : {pt9(2, 4), pt9(4, 4), pt9(6, 4)}) {
            AiOverlayPainter layer = overlay9({{pt9(2, 4), 1}, {pt9(4, 4), 2}});
            layer.question = i;
            layers.append(layer);
        }
        expectGolden(overlayOver(layers), u"ai_overlay_question_300"_s);
    }

    // The board of a line in the white view, from the state of the AI board: stones,
    // numbers and the "？" (on the black stone of the question) turned by half a turn.
    void whiteView()
    {
        AiFlowRig f;
        f.gameId = u"white49"_s;
        AiBoardArgs a = f.args(0);
        a.game.size = 9;
        a.game.moves = ai_fixtures::captureGameMaps();
        a.whiteView = true;
        ai_fixtures::captureGame(f.book(), f.gameId, u"net"_s);
        AiBoardScreenState& s = f.open(std::move(a));
        QVERIFY(waitUntil([&] { return s._result() != nullptr; }));
        QVERIFY(s.whiteView());
        s._selectCand(0);
        s._pvStepBy(-1);
        s.setQuestionMode(true);
        s._onTap(QPointF(18 + 1 * 33, 18 + 8 * 33), QSizeF(kSide, kSide));  // (7, 0) turned
        QCOMPARE(s.markedPoint(), std::optional<QPoint>(QPoint(7, 0)));
        const AiBoardPicture picture = s._boardArea();
        expectGolden(overlayOver({AiOverlayPainter::of(picture)}, picture.lastIndex), u"ai_overlay_white_300"_s);
    }

    // Indices off the board and a board list shorter than the size paint nothing.
    void offTheBoard()
    {
        AiOverlayPainter overlay;
        overlay.size = 9;
        overlay.board = {1, 2};
        overlay.marks = {{81, 1}, {-1, 2}};
        overlay.numbers = {{81, 3}, {-5, 12}};
        overlay.actual = 81;
        overlay.question = -2;
        QImage empty(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        QImage painted = empty;
        QPainter canvas(&painted);
        overlay.paint(canvas, QSizeF(kSide, kSide));
        canvas.end();
        QCOMPARE(painted, empty);
    }
};

KORVANE_TEST(TestAiOverlayPainter)
#include "test_ai_overlay_painter.moc"
