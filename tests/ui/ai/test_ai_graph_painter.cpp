#include "support/golden_image.h"
#include "support/test_registry.h"
#include "ui/ai/ai_graph_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGraphW = 300;
constexpr int kGraphH = 96;

QImage graphImage(const KvAiResult& result, const QString& side, int turn)
{
    QImage image(kGraphW, kGraphH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    AiGraphPainter(result, side, turn).paint(canvas, QSizeF(kGraphW, kGraphH));
    return image;
}

// Eleven positions: black ahead then behind, a missing win rate at 5, a lead of 25 at 2
// (beyond the bars' reach) and of -8 at 8, worst move 7, good move 3.
KvAiResult graphAnswer()
{
    KvAiResult r;
    r.graphWr = {0.5, 0.55, 0.7, 0.8, 0.75, std::nullopt, 0.6, 0.4, 0.3, 0.35, 0.45};
    r.graphLead = {0.0, 1.0, 25.0, 10.0, 8.0, std::nullopt, 2.0, -3.0, -8.0, -6.0, -1.0};
    r.bad = {7};
    r.good = {3};
    return r;
}

int xAt(int i)
{
    return qRound(i / 10.0 * kGraphW);
}

// A channel's drift from white: how strongly a pixel is tinted.
bool tinted(QRgb pixel, bool blue)
{
    return blue ? qRed(pixel) < 225 && qBlue(pixel) > 225 : qBlue(pixel) < 225 && qRed(pixel) > 225;
}

}  // namespace

class TestAiGraphPainter : public QObject {
    Q_OBJECT
private slots:
    void golden()
    {
        const QString error = golden::compare(graphImage(graphAnswer(), u"B"_s, 4), u"ai_graph_both_ways"_s);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A lead of 25 fills the half height upwards in blue from black's view, downwards in
    // red from white's.
    void barsFlipWithTheSide()
    {
        const QImage black = graphImage(graphAnswer(), u"B"_s, 0);
        const QImage white = graphImage(graphAnswer(), u"W"_s, 0);
        const int x = xAt(2);
        QVERIFY(tinted(black.pixel(x, 3), true));
        QVERIFY(!tinted(black.pixel(x, kGraphH - 3), false));
        QVERIFY(tinted(white.pixel(x, kGraphH - 3), false));
        QVERIFY(!tinted(white.pixel(x, 3), true));
        // A lead against black at 8 goes down in red from black's view.
        QVERIFY(tinted(black.pixel(xAt(8), kGraphH / 2 + 10), false));
    }

    // The worst move's red mark at the top, the good move's blue dot at the bottom, the
    // position's amber line.
    void marks()
    {
        const QImage image = graphImage(graphAnswer(), u"B"_s, 4);
        QCOMPARE(QColor(image.pixel(xAt(7), 3)).name(), u"#c62828"_s);
        QCOMPARE(QColor(image.pixel(xAt(3), kGraphH - 5)).name(), u"#1e88e5"_s);
        // The amber line straddles its pixel column: blended with white, but amber.
        const QColor line(image.pixel(xAt(4), 20));
        QVERIFY2(line.red() == 255 && line.green() < 200 && line.blue() < 120, qPrintable(line.name()));
    }

    void positionLineStaysInside_data()
    {
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("x");
        QTest::newRow("before the start") << -5 << 0;
        QTest::newRow("beyond the last") << 400 << kGraphW - 1;
    }
    void positionLineStaysInside()
    {
        QFETCH(int, turn);
        QFETCH(int, x);
        const QImage image = graphImage(graphAnswer(), u"B"_s, turn);
        const QColor seen(image.pixel(x, 30));
        QVERIFY2(seen.red() > 200 && seen.blue() < 180, qPrintable(seen.name()));
    }

    // The missing win rate at 5 leaves no break: the line runs straight from 4 to 6.
    void gapIsJoined()
    {
        const QImage image = graphImage(graphAnswer(), u"B"_s, 0);
        const int y = qRound(kGraphH - 0.675 * kGraphH);
        bool dark = false;
        for (int dy = -2; dy <= 2; ++dy)
            dark = dark || qGray(image.pixel(xAt(5), y + dy)) < 120;
        QVERIFY(dark);
    }

    // One point, or none: the white area and its mid line, nothing else.
    void fewPointsOnlyMidLine_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("one point") << 1;
        QTest::newRow("no points") << 0;
    }
    void fewPointsOnlyMidLine()
    {
        QFETCH(int, points);
        KvAiResult r = graphAnswer();
        r.graphWr = r.graphWr.mid(0, points);
        const QImage image = graphImage(r, u"B"_s, 4);
        for (const int x : {xAt(2), xAt(3), xAt(4), xAt(7)}) {
            for (int y = 0; y < kGraphH; ++y) {
                const QColor seen(image.pixel(x, y));
                const bool mid = y == kGraphH / 2 || y == kGraphH / 2 - 1;
                QVERIFY2(mid || seen == Qt::white, qPrintable(u"%1 at %2,%3"_s.arg(seen.name()).arg(x).arg(y)));
            }
        }
    }
};

KORVANE_TEST(TestAiGraphPainter)
#include "test_ai_graph_painter.moc"
