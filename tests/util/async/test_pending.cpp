/*
 * Pins how a Promise passes its one outcome to the waiters on its Pending. Callbacks are queued on
 * the event loop for a context object, so the tests run the loop before they look at results. The
 * map, flatMap and recover steps each give a new Pending, and the tests check that a chain ends in
 * a value or a failure even when a producer or a context goes away.
 */
#include "support/test_registry.h"
#include "util/async/pending.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <optional>

class TestPending : public QObject {
    Q_OBJECT
private slots:
    void manyWaitersQueuedInOrder()
    {
        Promise<int> promise;
        QObject a, b;
        QStringList seen;
        // The two waiters have different contexts, yet they are served in the order they were
        // added.
        promise.pending().then(&a, [&](int v) { seen << QStringLiteral("a%1").arg(v); });
        promise.pending().then(&b, [&](int v) { seen << QStringLiteral("b%1").arg(v); });
        promise.resolve(7);
        QVERIFY(seen.isEmpty());  // never inside the completing call
        promise.resolve(8);       // the first outcome stays
        QCoreApplication::processEvents();
        QCOMPARE(seen, (QStringList{"a7", "b7"}));

        // A waiter that comes after completion is served too, also queued.
        promise.pending().then(&a, [&](int v) { seen << QStringLiteral("late%1").arg(v); });
        QCOMPARE(seen.size(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(seen.last(), QStringLiteral("late7"));
    }

    void callbackSkippedWhenContextGone()
    {
        Promise<int> promise;
        bool ran = false;
        auto ctx = std::make_unique<QObject>();
        // The context is checked at delivery as well as at completion: here the call is already
        // queued when the context goes, while in the second half nothing has been queued yet.
        promise.pending().then(ctx.get(), [&](int) { ran = true; });
        promise.resolve(1);
        ctx.reset();  // gone before the queued call is delivered
        QCoreApplication::processEvents();
        QVERIFY(!ran);

        auto ctx2 = std::make_unique<QObject>();
        Promise<int> second;
        second.pending().then(ctx2.get(), [&](int) { ran = true; });
        ctx2.reset();  // gone before completion
        second.resolve(2);
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void failsWhenProducerDestroyed()
    {
        QObject ctx;
        std::optional<Failure> failure;
        // Declared outside the block so that it outlives both producers.
        Pending<int> p;
        {
            Promise<int> promise;
            p = promise.pending();
            Promise<int> copy = promise;  // copies share the producer
        }
        // The waiter is added after the producers have gone, so the failure must be kept for
        // latecomers just as a value is.
        p.then(&ctx, [](int) { QFAIL("no value expected"); }, [&](const Failure& f) { failure = f; });
        QTRY_VERIFY(failure.has_value());
        QCOMPARE(failure->kind, Failure::Kind::transport);
    }

    void mapFlatMapRecoverChain()
    {
        QObject ctx;
        Promise<int> source;
        Promise<QString> inner;
        std::optional<QString> result;
        // 21 is doubled to 42, flatMap then waits for inner, and "x" joined with 42 gives "x42".
        source.pending()
            .map(&ctx, [](int v) { return v * 2; })
            .flatMap(&ctx, [&](int v) {
                // v is captured by value because inner completes only after the flatMap callback
                // has returned.
                return inner.pending().map(&ctx, [v](const QString& s) { return s + QString::number(v); });
            })
            .then(&ctx, [&](const QString& s) { result = s; });
        source.resolve(21);
        // Lets the value of source travel as far as flatMap; the result must stay empty while
        // inner is open.
        QTest::qWait(1);
        QVERIFY(!result);
        inner.resolve(QStringLiteral("x"));
        QTRY_COMPARE(result, std::optional<QString>(QStringLiteral("x42")));

        std::optional<int> recovered;
        // The failure passes map without running it, and recover turns it into its status, so 401
        // arrives and not 402.
        Pending<int>::failed(Failure::api(401, QStringLiteral("認証が必要です")))
            .map(&ctx, [](int v) { return v + 1; })
            .recover(&ctx, [](const Failure& f) { return f.status; })
            .then(&ctx, [&](int v) { recovered = v; });
        QTRY_COMPARE(recovered, std::optional<int>(401));
    }

    void mappedResultFailsWhenContextDies()
    {
        Promise<int> source;
        auto ctx = std::make_unique<QObject>();
        Pending<int> mapped = source.pending().map(ctx.get(), [](int v) { return v; });
        // The map callback can no longer run, so its Pending must fail; otherwise whoever waits on
        // it would wait forever.
        ctx.reset();
        source.resolve(1);
        QObject other;
        std::optional<Failure> failure;
        // Needs a living context of its own, since the one given to map is gone. The empty first
        // argument leaves out the value callback.
        mapped.then(&other, {}, [&](const Failure& f) { failure = f; });
        QTRY_VERIFY(failure.has_value());
    }

    void failureTextForms()
    {
        // The text is the kind of failure, the status in brackets, then the message.
        QCOMPARE(Failure::api(401, QStringLiteral("認証が必要です")).toString(), QStringLiteral("API(401): 認証が必要です"));
        QCOMPARE(Failure::mailApi(403, QStringLiteral("x")).toString(), QStringLiteral("MailApi(403): x"));
    }
};

KORVANE_TEST(TestPending)
#include "test_pending.moc"
