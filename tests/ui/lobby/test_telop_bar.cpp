#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/lobby/telop_bar.h"
#include "util/async/manual_clock.h"

#include <QImage>
#include <QTest>

#include <cmath>

// Named, as the test class holds it.
namespace telop_bar_test {

// Notes where the bar's text stood at each of its paints.
class PaintedPlaces : public QObject {
public:
    explicit PaintedPlaces(TelopBar* bar) : _bar(bar) { bar->installEventFilter(this); }
    QList<int> places;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            places << _bar->shownX();
        return false;
    }

private:
    TelopBar* _bar;
};

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

}  // namespace telop_bar_test

class TestTelopBar : public QObject {
    Q_OBJECT
private slots:
    void scrollsAcrossAndAgain()
    {
        ManualClock clock;
        TelopBar bar;
        bar.resize(802, 26);
        bar.show();
        QVERIFY(!bar.running());
        bar.setText(QStringLiteral("コルヴァンへようこそ。初級者からコルヴァン八段まで何度でも挑戦できます。"));
        QVERIFY(bar.running());
        const double w = bar.textWidth();
        QVERIFY(w > 100);
        QCOMPARE(bar.boxWidth(), 800.0);
        const qint64 pass = std::max<qint64>(4000, qint64(std::llround((800 + w) / 40 * 1000)));
        QCOMPARE(*bar.passMs(), pass);
        // Enters at the right edge, leaves at the left, and starts again.
        QCOMPARE(bar.textX(), 800.0);
        clock.advance(pass / 2);
        QVERIFY(qAbs(bar.textX() - (800 - (800 + w) * (double(pass / 2) / double(pass)))) < 0.01);
        clock.advance(pass - pass / 2 - 1);
        QVERIFY(bar.textX() < -w + 1);
        clock.advance(1);
        QCOMPARE(bar.textX(), 800.0);
    }

    // The bar says it paints all of itself, so nothing under it is painted first: at any
    // density every device pixel of it, frame and inside, must be painted.
    void paintsAllOfItself_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.25") << 1.25;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void paintsAllOfItself()
    {
        QFETCH(qreal, ratio);
        ManualClock clock;
        TelopBar bar;
        bar.resize(202, 26);
        bar.setText(QStringLiteral("お知らせ"));
        QImage image(QSize(202, 26) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        bar.render(&image);
        int unpainted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                unpainted += image.pixel(x, y) == QColor(Qt::magenta).rgba();
        QCOMPARE(unpainted, 0);
        // The frame is grey and the inside white.
        QCOMPARE(image.pixelColor(0, image.height() / 2), QColor(0xBD, 0xBD, 0xBD));
        QCOMPARE(image.pixelColor(image.width() - 1 - int(std::ceil(2 * ratio)), image.height() / 2), QColor(Qt::white));
    }

    void followsTheWidthAtTheSamePlace()
    {
        ManualClock clock;
        TelopBar bar;
        bar.resize(42, 26);
        bar.show();
        bar.setText(QStringLiteral("お知らせ"));
        QVERIFY(bar.textWidth() < 120);
        const qint64 first = *bar.passMs();
        QCOMPARE(first, 4000);  // a short text in a narrow bar
        clock.advance(1000);
        QCOMPARE(bar.value(), 0.25);
        bar.resize(4002, 26);
        QVERIFY(*bar.passMs() > first);
        QVERIFY(qAbs(bar.value() - 0.25) < 0.001);
    }

    void nothingToScroll()
    {
        ManualClock clock;
        TelopBar bar;
        bar.resize(802, 26);
        bar.show();
        bar.setText(QStringLiteral("お知らせ"));
        QVERIFY(bar.running());
        bar.setText(QString());
        QVERIFY(!bar.running());
        QCOMPARE(bar.textX(), 0.0);
        // No width: the text rests at the left.
        bar.setText(QStringLiteral("お知らせ"));
        bar.resize(0, 26);
        QVERIFY(!bar.running());
        QCOMPARE(bar.textX(), 0.0);
    }

    // An idle lobby costs next to nothing: the text steps by whole pixels, at most as
    // often as a pixel passes and at most 20 times a second, each step repainting the bar
    // alone; what lies around and under it never repaints for it.
    void stepsByPixelsAndRepaintsOnlyItself()
    {
        ManualClock clock;
        QWidget page;
        page.resize(842, 100);
        auto* bar = new TelopBar(&page);
        bar->setGeometry(20, 40, 802, 26);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        bar->setText(QStringLiteral("コルヴァンへようこそ。初級者からコルヴァン八段まで何度でも挑戦できます。"));
        spinEvents();
        telop_bar_test::Paints pagePaints(&page);
        telop_bar_test::PaintedPlaces painted(bar);
        const int start = bar->shownX();
        for (int ms = 0; ms < 2000; ++ms) {
            clock.advance(1);
            QCoreApplication::processEvents();
        }
        QCOMPARE(pagePaints.count, 0);
        // The lobby's speed: 40 pixels a second.
        const int moved = start - painted.places.last();
        QVERIFY2(moved >= 78 && moved <= 81, qPrintable(QString::number(moved)));
        QVERIFY2(painted.places.size() <= 40, qPrintable(QString::number(painted.places.size())));
        int before = start;
        for (int place : painted.places) {
            QVERIFY2(place < before, "a repaint without a step");
            before = place;
        }
    }

    void repaintsOnlyWhileShown()
    {
        ManualClock clock;
        TelopBar bar;
        bar.resize(42, 26);
        bar.setText(QStringLiteral("お知らせ"));
        QCOMPARE(*bar.passMs(), 4000);
        QCOMPARE(clock.pendingTimers(), 0);
        bar.show();
        QCOMPARE(clock.pendingTimers(), 1);
        bar.hide();
        QCOMPARE(clock.pendingTimers(), 0);
        // The motion kept its time while hidden.
        clock.advance(2000);
        QCOMPARE(bar.value(), 0.5);
    }
};

KORVANE_TEST(TestTelopBar)
#include "test_telop_bar.moc"
