/*
 * Checks the motion of a text that runs through a bar from right to left. One pass covers the
 * width of the bar plus the width of the text, and its length in time is that distance divided by
 * the speed, held between 4 and 120 seconds. The offset is then a straight line over the pass,
 * from the right edge to fully past the left one.
 */
#include "support/test_registry.h"
#include "util/lobby/telop_motion.h"

#include <QTest>

class TestTelopMotion : public QObject {
    Q_OBJECT
private slots:
    // Bar and text widths to the length of one pass at the lobby's 40 pixels a second.
    void passLength_data()
    {
        QTest::addColumn<double>("box");
        QTest::addColumn<double>("text");
        QTest::addColumn<qint64>("ms");
        // (800 + 400) / 40 = 30 seconds.
        QTest::newRow("800 and 400: 30 s") << 800.0 << 400.0 << qint64(30'000);
        // 120 pixels would take 3 seconds, so the lower limit applies.
        QTest::newRow("short text, narrow bar: at least 4 s") << 100.0 << 20.0 << qint64(4'000);
        QTest::newRow("just 4 s") << 120.0 << 40.0 << qint64(4'000);
        QTest::newRow("just above 4 s") << 120.0 << 40.04 << qint64(4'001);
        QTest::newRow("wide bar, short text") << 960.0 << 240.0 << qint64(30'000);
        // 833.3 / 40 is 20.8325 seconds, that is 20832.5 ms, which comes out as 20833.
        QTest::newRow("fractions round to the millisecond") << 500.0 << 333.3 << qint64(20'833);
        // 9800 pixels would take 245 seconds.
        QTest::newRow("very long text: at most 120 s") << 800.0 << 9'000.0 << qint64(120'000);
        QTest::newRow("just 120 s") << 800.0 << 4'000.0 << qint64(120'000);
    }
    void passLength()
    {
        QFETCH(double, box);
        QFETCH(double, text);
        QFETCH(qint64, ms);
        // The text width comes before the bar width, the reverse of the column order.
        QCOMPARE(room_lobby_screen::telopPassMs(text, box, 40), ms);
    }

    void nothingToMove()
    {
        // A width of zero or less on either side gives no pass length at all, not the 4-second
        // minimum.
        QVERIFY(!room_lobby_screen::telopPassMs(0, 800, 40));
        QVERIFY(!room_lobby_screen::telopPassMs(400, 0, 40));
        QVERIFY(!room_lobby_screen::telopPassMs(-1, 800, 40));
    }

    void offsets_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("offset");
        QTest::newRow("start: just beyond the right edge") << 0.0 << 800.0;
        // 800 - 0.5 * (800 + 400) = 200.
        QTest::newRow("half way") << 0.5 << 200.0;
        QTest::newRow("end: just past the left edge") << 1.0 << -400.0;
        QTest::newRow("below 0 held") << -0.5 << 800.0;
        QTest::newRow("above 1 held") << 1.5 << -400.0;
    }
    void offsets()
    {
        QFETCH(double, t);
        QFETCH(double, offset);
        QCOMPARE(room_lobby_screen::telopOffset(t, 400, 800), offset);
    }
};

KORVANE_TEST(TestTelopMotion)
#include "test_telop_motion.moc"
