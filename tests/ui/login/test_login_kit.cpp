/*
 * Tests the card painter by its pixels. Each data row paints one card on two identical canvases,
 * once with QPainter's own rounded rectangle as the reference and once through
 * login_kit::drawCard, and the images must be equal without tolerance. The second test sets a clip
 * first and looks at both sides of its edge.
 */
#include "support/test_registry.h"
#include "ui/login/login_kit.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <optional>

class TestLoginKit : public QObject {
    Q_OBJECT
private slots:
    // A card is the same pixels as the whole rounded outline drawn anti-aliased, over a
    // background that shows every pixel outside it, with and without its border.
    void cardsAreTheRoundedOutlinesPixels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<bool>("bordered");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("white card with border") << QSize(458, 220) << qreal(8) << true << QColor(Qt::white);
        QTest::newRow("dark panel without border") << QSize(452, 218) << qreal(8) << false << QColor(0x26, 0x32, 0x38);
        QTest::newRow("wide and low") << QSize(928, 40) << qreal(8) << true << QColor(Qt::white);
        QTest::newRow("fractional radius") << QSize(60, 50) << qreal(4.5) << true << QColor(0x20, 0x60, 0xa0);
        QTest::newRow("just big enough") << QSize(20, 20) << qreal(8) << false << QColor(Qt::white);
        // One pixel narrower than the row above, 19 against 20, so the two rows lie on either side
        // of the size at which the corners fit apart.
        QTest::newRow("too small for the corners apart") << QSize(19, 30) << qreal(8) << true << QColor(Qt::white);
        // With an alpha of 90 the canvas shows through, so a pixel filled twice would come out
        // denser than in the reference.
        QTest::newRow("see-through fill") << QSize(80, 60) << qreal(8) << false << QColor(0, 0, 255, 90);
    }
    void cardsAreTheRoundedOutlinesPixels()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, radius);
        QFETCH(bool, bordered);
        QFETCH(QColor, fill);
        const std::optional<QColor> border = bordered ? std::optional<QColor>(QColor(0xD0, 0xD7, 0xDE)) : std::nullopt;
        const auto canvas = [&size] {
            QImage image(size + QSize(6, 6), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0xF0, 0x80, 0x20));
            return image;
        };
        const QRect rect(QPoint(3, 3), size);

        QImage expected = canvas();
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(border ? QPen(*border, 1) : QPen(Qt::NoPen));
            painter.setBrush(fill);
            // Insetting by half a pixel centres the 1 pixel pen inside the rect: a card 458 wide
            // runs from 3.5 to 460.5, and its stroke covers 3 to 461.
            painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        }
        QImage drawn = canvas();
        {
            QPainter painter(&drawn);
            login_kit::drawCard(painter, rect, radius, fill, border);
            // The painter's own state is left as it was.
            QVERIFY(!painter.hasClipping());
            QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
        }
        QCOMPARE(drawn, expected);
    }

    // A clip the caller set holds for every part of the card.
    void aCardKeepsToTheCallersClip()
    {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // The card spans x 10 to 109, so this edge cuts through it.
            painter.setClipRect(QRect(0, 0, 60, 80));
            login_kit::drawCard(painter, QRect(10, 10, 100, 60), 8, QColor(0x26, 0x32, 0x38), std::nullopt);
            QCOMPARE(painter.clipBoundingRect(), QRectF(0, 0, 60, 80));
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 60; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), QColor(Qt::white).rgb());
        // This point is inside both card and clip, so drawing nothing at all fails here.
        QVERIFY(image.pixel(30, 40) != QColor(Qt::white).rgb());
    }
};

KORVANE_TEST(TestLoginKit)
#include "test_login_kit.moc"
