#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/lobby/telop_bar.h"
#include "util/async/manual_clock.h"

#include <QTest>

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
