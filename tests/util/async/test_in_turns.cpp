#include "support/test_registry.h"
#include "util/async/in_turns.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <memory>

class TestInTurns : public QObject {
    Q_OBJECT
private slots:
    // Shares run one after the other until one says it is the last, none inside the call
    // that starts them, and the loop runs a timer due between them.
    void sharesUntilTheLast()
    {
        QObject context;
        int shares = 0;
        int ticks = 0;
        int ticksAtShare = -1;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &context, [&] { ++ticks; });
        tick.start(0);
        bool tickBetween = false;
        inTurns(&context, [&] {
            tickBetween = tickBetween || (ticksAtShare >= 0 && ticks > ticksAtShare);
            ticksAtShare = ticks;
            return ++shares == 5;
        });
        QCOMPARE(shares, 0);
        QTRY_COMPARE(shares, 5);
        QTest::qWait(20);
        QCOMPARE(shares, 5);
        QVERIFY(tickBetween);
    }

    // A context that goes ends the shares and lets go of what they hold.
    void contextGoneEndsTheShares()
    {
        auto context = std::make_unique<QObject>();
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        int shares = 0;
        inTurns(context.get(), [&shares, held] {
            ++shares;
            return false;
        });
        held.reset();
        QTRY_VERIFY(shares >= 2);
        context.reset();
        const int before = shares;
        QTest::qWait(20);
        QCOMPARE(shares, before);
        QVERIFY(watch.expired());
    }

    // A list no one else holds is let go a share a turn, never within the call; one still
    // held elsewhere stays whole with its other holder.
    void releaseAShareATurn()
    {
        QObject context;
        QList<std::shared_ptr<int>> list;
        for (int i = 0; i < 5'000; ++i)
            list.append(std::make_shared<int>(i));
        const std::weak_ptr<int> first = list.first();
        const std::weak_ptr<int> last = list.last();
        QList<std::shared_ptr<int>> kept = list;
        releaseInTurns(&context, list, 2'000);
        releaseInTurns(&context, std::move(list), 2'000);
        QTest::qWait(20);
        QVERIFY(!first.expired() && !last.expired());
        releaseInTurns(&context, std::move(kept), 2'000);
        QVERIFY(!first.expired() && !last.expired());
        QTRY_VERIFY(first.expired() && last.expired());
    }
};

KORVANE_TEST(TestInTurns)
#include "test_in_turns.moc"
