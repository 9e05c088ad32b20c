/*
 * Pins what code that sets timers may rely on from Clock. Most tests use ManualClock, where time
 * moves only through advance and callbacks run inside that call; the last one waits in real time
 * on the system clock. A timer lives no longer than its context object, nor than its Timer handle
 * unless that is detached, so the tests keep handles in locals for as long as the timer is wanted.
 */
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <memory>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void manualClockIsCurrentWhileAlive()
    {
        Clock* system = &Clock::current();
        {
            ManualClock manual;
            QCOMPARE(&Clock::current(), static_cast<Clock*>(&manual));
            {
                // Manual clocks nest: the newest is current, and its end brings back the one
                // before it, so they have to go in reverse order of creation.
                ManualClock inner;
                QCOMPARE(&Clock::current(), static_cast<Clock*>(&inner));
            }
            QCOMPARE(&Clock::current(), static_cast<Clock*>(&manual));
        }
        QCOMPARE(&Clock::current(), system);
    }

    void timersFireInDueOrderWithTimeAtDue()
    {
        ManualClock clock(QDateTime(QDate(2026, 10, 28), QTime(9, 5)));
        QObject ctx;
        QList<QPair<QString, qint64>> fired;
        Timer late = clock.singleShot(300, &ctx, [&] { fired.append({"late", clock.monotonicMs()}); });
        Timer early = clock.singleShot(100, &ctx, [&] { fired.append({"early", clock.monotonicMs()}); });
        Timer tie = clock.singleShot(100, &ctx, [&] { fired.append({"tie", clock.monotonicMs()}); });
        clock.advance(99);
        QVERIFY(fired.isEmpty());
        // The clock moves from 99 to 349 in one step, yet the callbacks read 100, 100 and 300:
        // time is set to each due moment before its callback runs. Timers due together fire in the
        // order they were set.
        clock.advance(250);
        QCOMPARE(fired, (QList<QPair<QString, qint64>>{{"early", 100}, {"tie", 100}, {"late", 300}}));
        QCOMPARE(clock.monotonicMs(), 349);
        QCOMPARE(clock.now(), QDateTime(QDate(2026, 10, 28), QTime(9, 5)).addMSecs(349));
        QVERIFY(!late.isActive());
    }

    void periodicRepeatsUntilCancelled()
    {
        ManualClock clock;
        QObject ctx;
        int ticks = 0;
        Timer t = clock.periodic(100, &ctx, [&] { ++ticks; });
        // Ticks fall at 100, 200 and so on up to 1000; the one due exactly at the end counts,
        // which makes ten.
        clock.advance(1000);
        QCOMPARE(ticks, 10);
        QVERIFY(t.isActive());
        t.cancel();
        clock.advance(1000);
        QCOMPARE(ticks, 10);
    }

    void timerScheduledFromCallbackFiresWithinSameAdvance()
    {
        ManualClock clock;
        QObject ctx;
        QList<qint64> at;
        // Declared outside the callback because a handle local to it would cancel the new timer as
        // the callback returned.
        Timer second;
        Timer first = clock.singleShot(100, &ctx, [&] {
            at.append(clock.monotonicMs());
            // The delay counts from the callback's own time, so it is due at 100 + 50 = 150 and
            // not at 250, after the advance ends.
            second = clock.singleShot(50, &ctx, [&] { at.append(clock.monotonicMs()); });
        });
        clock.advance(200);
        QCOMPARE(at, (QList<qint64>{100, 150}));
    }

    void handleAndContextCancel()
    {
        ManualClock clock;
        int fired = 0;
        {
            QObject ctx;
            Timer dropped = clock.singleShot(10, &ctx, [&] { ++fired; });
        }  // the handle's end cancels
        auto ctx = std::make_unique<QObject>();
        // This handle stays alive to the end of the test, so only the loss of the context can stop
        // the timer.
        Timer kept = clock.singleShot(10, ctx.get(), [&] { ++fired; });
        ctx.reset();  // the context's end cancels
        QObject alive;
        // Without detach the temporary handle would cancel the timer at the end of this statement.
        // Adding 100 tells this callback from the other two, which would add 1 each.
        clock.singleShot(10, &alive, [&] { fired += 100; }).detach();  // runs on its own
        clock.advance(20);
        QCOMPARE(fired, 100);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void systemClockRunsOnEventLoop()
    {
        QObject ctx;
        bool single = false;
        int periodic = 0;
        Timer a = Clock::current().singleShot(5, &ctx, [&] { single = true; });
        Timer b = Clock::current().periodic(5, &ctx, [&] { ++periodic; });
        const qint64 start = Clock::current().monotonicMs();
        QTRY_VERIFY(single && periodic >= 2);
        QVERIFY(Clock::current().monotonicMs() - start >= 5);
        b.cancel();
        const int seen = periodic;
        // Thirty milliseconds would hold several periods of 5, so a timer that survived cancel
        // would show up in the count.
        QTest::qWait(30);
        QCOMPARE(periodic, seen);
    }
};

KORVANE_TEST(TestClock)
#include "test_clock.moc"
