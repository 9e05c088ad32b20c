#include "net/study/operation_permission.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestOperationPermission : public QObject {
    Q_OBJECT
private slots:
    void newLeaseIsFree()
    {
        OperationPermission lease;
        QCOMPARE(lease.holder, std::nullopt);
        QCOMPARE(lease.expiresAt, std::nullopt);
        QCOMPARE(lease.signal(), u"free"_s);
    }

    // A lease is dropped at the first look once its end has come, both fields at once.
    void lapsedLease_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<std::optional<qint64>>("endsInMs");  // from now
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("kept");  // holder and end unchanged
        QTest::newRow("runs on") << true << std::optional<qint64>(1) << u"busy"_s << true;
        QTest::newRow("ends now") << true << std::optional<qint64>(0) << u"free"_s << false;
        QTest::newRow("ended") << true << std::optional<qint64>(-7000) << u"free"_s << false;
        QTest::newRow("held without an end") << true << std::optional<qint64>() << u"busy"_s << true;
        QTest::newRow("an end without a holder") << false << std::optional<qint64>(-1) << u"free"_s << true;
    }
    void lapsedLease()
    {
        QFETCH(bool, held);
        QFETCH(std::optional<qint64>, endsInMs);
        QFETCH(QString, signal);
        QFETCH(bool, kept);
        ManualClock clock;
        OperationPermission lease;
        const qint64 now = clock.now().toMSecsSinceEpoch();
        const std::optional<QString> holder = held ? std::optional(u"黒石太郎"_s) : std::nullopt;
        const std::optional<qint64> end = endsInMs ? std::optional(now + *endsInMs) : std::nullopt;
        lease.holder = holder;
        lease.expiresAt = end;
        QCOMPARE(lease.signal(), signal);
        QCOMPARE(lease.holder, kept ? holder : std::nullopt);
        QCOMPARE(lease.expiresAt, kept ? end : std::nullopt);
    }

    // The lease reads the program's wall clock, so it lapses as the clock moves on.
    void lapsesOnTheProgramClock()
    {
        ManualClock clock;
        OperationPermission lease;
        lease.holder = u"白石花子"_s;
        lease.expiresAt = clock.now().toMSecsSinceEpoch() + 7000;
        clock.advance(6999);
        QCOMPARE(lease.signal(), u"busy"_s);
        clock.advance(1);
        QCOMPARE(lease.signal(), u"free"_s);
        QCOMPARE(lease.holder, std::nullopt);
    }
};

KORVANE_TEST(TestOperationPermission)
#include "test_operation_permission.moc"
