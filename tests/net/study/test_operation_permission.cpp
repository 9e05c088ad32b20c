/*
 * Checks a lease that lets one name at a time operate. It holds that name and an end time in
 * milliseconds, and a look at the lease drops both once the end has come. The lease is handed no
 * clock, so the tests make a ManualClock first and move it by hand, which lets them hit the last
 * millisecond and the end itself. A lease taken, renewed or touched runs for 7 seconds from that
 * moment. The last table plays a series of calls on one lease, because each answer depends on what
 * the earlier calls left.
 */
#include "net/study/operation_permission.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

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
        // The lease is over as soon as the clock equals expiresAt, not one millisecond later.
        QTest::newRow("ends now") << true << std::optional<qint64>(0) << u"free"_s << false;
        QTest::newRow("ended") << true << std::optional<qint64>(-7000) << u"free"_s << false;
        // Without an end there is nothing to lapse, so the holder stays.
        QTest::newRow("held without an end") << true << std::optional<qint64>() << u"busy"_s << true;
        // With no holder there is no lease to drop: the signal is free, but the past end is left
        // in place.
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
        // The clock stands still until it is advanced, so this is still the current time when
        // signal looks.
        const qint64 now = clock.now().toMSecsSinceEpoch();
        const std::optional<QString> holder = held ? std::optional(u"黒石太郎"_s) : std::nullopt;
        const std::optional<qint64> end = endsInMs ? std::optional(now + *endsInMs) : std::nullopt;
        lease.holder = holder;
        lease.expiresAt = end;
        // signal has to come first, as it is the call that drops a lapsed lease; the fields would
        // still show the old values before it.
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

    // Steps "<op> <who>" at the given clock times (ms from the start), each with its
    // answer; the lease stays as the earlier steps left it.
    void operations_data()
    {
        QTest::addColumn<QStringList>("steps");  // "<ms> <op> <who>"
        QTest::addColumn<QStringList>("answers");
        const QString taken = uR"({"ok":true,"holder":"太郎","remaining":7})"_s;
        const QString notHolder = uR"({"ok":false,"error":"操作権限がありません"})"_s;
        // The refusal at 6999 changes nothing. At 7000 the first lease is over, so the same
        // request is granted.
        QTest::newRow("other name refused")
            << QStringList{u"0 acquire 太郎"_s, u"6999 acquire 花子"_s, u"7000 acquire 花子"_s}
            << QStringList{taken, uR"({"ok":false,"error":"他者操作中です","signal":"busy"})"_s,
                           uR"({"ok":true,"holder":"花子","remaining":7})"_s};
        // The renewal at 5000 moves the end to 12000, so the lease is still busy at 11999, well
        // past its first end of 7000.
        QTest::newRow("holder renews")
            << QStringList{u"0 acquire 太郎"_s, u"5000 acquire 太郎"_s, u"11999 touch 花子"_s, u"11999 signal"_s}
            << QStringList{taken, taken, notHolder, u"busy"_s};
        // The touch at 6000 moves the end to 13000. At 12500 the 500 ms left round up to 1, and at
        // 13000 even the former holder is refused.
        QTest::newRow("touch extends")
            << QStringList{u"0 acquire 太郎"_s, u"6000 touch 太郎"_s, u"12500 remaining"_s, u"13000 touch 太郎"_s}
            << QStringList{taken, uR"({"ok":true,"remaining":7})"_s, u"1"_s, notHolder};
        // A confirm by the holder frees the lease at once, so a second confirm by the same name is
        // refused.
        QTest::newRow("confirm by the holder only")
            << QStringList{u"0 acquire 太郎"_s, u"1 confirm 花子"_s, u"2 signal"_s, u"3 confirm 太郎"_s, u"4 signal"_s,
                           u"5 confirm 太郎"_s}
            << QStringList{taken, notHolder, u"busy"_s, uR"({"ok":true,"released":true})"_s, u"free"_s, notHolder};
        // At 3500 there are 3.5 s left, given as 4; at 4499 there are 2.501 s, given as 3; at 6501
        // there are 0.499 s, given as 0 although the lease still runs.
        QTest::newRow("remaining rounds halves away, never below 0")
            << QStringList{u"0 remaining"_s, u"0 acquire 太郎"_s, u"3500 remaining"_s, u"4499 remaining"_s,
                           u"6501 remaining"_s, u"7000 remaining"_s, u"7000 signal"_s}
            << QStringList{u"0"_s, taken, u"4"_s, u"3"_s, u"0"_s, u"0"_s, u"free"_s};
    }
    void operations()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        ManualClock clock;
        OperationPermission lease;
        qint64 at = 0;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QStringList parts = steps[i].split(u' ');
            // Step times count from the start, while advance takes a distance: the times 0, 6999
            // and 7000 advance the clock by 0, 6999 and 1. Within a row they must not go down.
            clock.advance(parts[0].toLongLong() - at);
            at = parts[0].toLongLong();
            const QString& op = parts[1];
            // value gives an empty text for a step without a name, such as signal, where parts[2]
            // would be out of range.
            const QString who = parts.value(2);
            QString answer;
            // Answers are compared as dumped text, so key order counts. An op not named here falls
            // through to the last branch and reads remaining.
            if (op == u"acquire")
                answer = kvjson::toQString(kvjson::dump(lease.acquire(who)));
            else if (op == u"touch")
                answer = kvjson::toQString(kvjson::dump(lease.touch(who)));
            else if (op == u"confirm")
                answer = kvjson::toQString(kvjson::dump(lease.confirm(who)));
            else if (op == u"signal")
                answer = lease.signal();
            else
                answer = QString::number(lease.remaining());
            QCOMPARE(answer, answers[i]);
        }
    }
};

KORVANE_TEST(TestOperationPermission)
#include "test_operation_permission.moc"
