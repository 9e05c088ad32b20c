#include "support/test_registry.h"
#include "ui/frame/kv_brand.h"

#include <QImage>
#include <QTest>

namespace {

// The squared steps from pixel to pixel across: a blurred edge spreads its step over
// several pixels and counts for less.
qint64 edgeEnergy(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x)
            sum += qint64(row[x] - row[x - 1]) * (row[x] - row[x - 1]);
    }
    return sum;
}

}  // namespace

class TestKvBrand : public QObject {
    Q_OBJECT
private slots:
    void picturesFollowTheDensity_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("logoPixels");
        QTest::addColumn<int>("sealPixels");
        QTest::newRow("1") << 1.0 << 64 << 40;
        QTest::newRow("1.5") << 1.5 << 128 << 60;
        QTest::newRow("2") << 2.0 << 128 << 80;
    }
    // The logo stands 64 pixels high and the seal 40 wide whatever the density; their
    // device pixels follow it.
    void picturesFollowTheDensity()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, logoPixels);
        QFETCH(int, sealPixels);
        const QPixmap logo = kv_brand::logo(ratio);
        QCOMPARE(logo.height(), logoPixels);
        QCOMPARE(logo.deviceIndependentSize().height(), 64.0);
        const QPixmap seal = kv_brand::seal(40, 4, ratio);
        QCOMPARE(seal.size(), QSize(sealPixels, sealPixels));
        QCOMPARE(seal.deviceIndependentSize(), QSizeF(40, 40));
        // Rounded corners, a filled middle.
        const QImage image = seal.toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(sealPixels / 2, sealPixels / 2)), 255);
    }

    // At twice the density the seal is drawn from its large picture, not the small one
    // enlarged: its strokes keep their edges.
    void theDenseSealIsSharp()
    {
        const QImage dense = kv_brand::seal(40, 0, 2).toImage();
        const QImage enlarged =
            kv_brand::seal(40, 0, 1).toImage().scaled(80, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(edgeEnergy(dense) > 2 * edgeEnergy(enlarged),
                 qPrintable(QStringLiteral("%1 against %2").arg(edgeEnergy(dense)).arg(edgeEnergy(enlarged))));
    }
};

KORVANE_TEST(TestKvBrand)
#include "test_kv_brand.moc"
