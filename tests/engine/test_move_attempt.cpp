/*
 * Checks the guard that stands between a press and a move on the board. down starts a press, tick
 * arms the current point once it has rested for the lag, move makes an armed guard wait again, and
 * up decides a point or cancels; tick also cancels when the confirmation time is over. The scripts
 * send such events to one guard and compare the state after each, then the final result. Times are
 * milliseconds from the press, passed in by the caller, so no clock is needed.
 */
#include "engine/move_attempt.h"
#include "support/test_registry.h"

#include <QStringList>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

const QString lagNotDone = QStringLiteral("タイムラグ未了（誤着防御）");
const QString leftNeighbourhood = QStringLiteral("周囲8点外でのアップ");
const QString confirmExpired = QStringLiteral("着手確認時間満了");

QString stateName(MoveState s)
{
    switch (s) {
    case MoveState::idle: return QStringLiteral("idle");
    case MoveState::pressing: return QStringLiteral("pressing");
    case MoveState::armed: return QStringLiteral("armed");
    case MoveState::decided: return QStringLiteral("decided");
    case MoveState::cancelled: return QStringLiteral("cancelled");
    }
    // A state outside the list gives an empty string, which equals no expected name and makes the
    // row fail.
    return {};
}

// Plays a script of events ("d x y", "m x y t", "t t", "u t") on a guard with the default
// lag and answers the state after each event.
QStringList run(MoveAttempt& guard, const QString& script)
{
    QStringList states;
    for (const QString& event : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList a = event.split(u' ', Qt::SkipEmptyParts);
        // The first letter picks the call, and whatever is not d, m or t is taken as a release.
        // The numbers are read by index without a check, so each event in a script must be
        // complete.
        const QChar kind = a.first().front();
        if (kind == u'd')
            guard.down({a[1].toInt(), a[2].toInt()});
        else if (kind == u'm')
            guard.move({a[1].toInt(), a[2].toInt()}, a[3].toLongLong());
        else if (kind == u't')
            guard.tick(a[1].toLongLong());
        else
            guard.up(a[1].toLongLong());
        states.append(stateName(guard.state()));
    }
    return states;
}

}  // namespace

class TestMoveAttempt : public QObject {
    Q_OBJECT
private slots:
    void lagFromSeconds_data()
    {
        QTest::addColumn<bool>("kids");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("lagMs");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("0.3 s") << false << 0.3 << 300;
        QTest::newRow("0.15 s") << false << 0.15 << 150;
        QTest::newRow("0.01 s held at 50") << false << 0.01 << 50;
        QTest::newRow("10 s held at 2500") << false << 10.0 << 2500;
        QTest::newRow("2.5 s") << false << 2.5 << 2500;
        // 0.0625 is exact in binary, so 62.5 ms is a true half and shows the direction of
        // rounding.
        QTest::newRow("half rounds away from zero") << false << 0.0625 << 63;
        // The upper limit must be applied before the value becomes an int, as 1e303 ms does not
        // fit one.
        QTest::newRow("huge setting") << false << 1e300 << 2500;
        QTest::newRow("zero") << false << 0.0 << 300;
        QTest::newRow("negative") << false << -0.3 << 300;
        // NaN fails every ordered comparison, so clamping alone would not turn it into the default
        // of 300.
        QTest::newRow("NaN") << false << nan << 300;
        QTest::newRow("infinite") << false << inf << 300;
        QTest::newRow("kids room 0.01 s") << true << 0.01 << 50;
        QTest::newRow("kids room 10 s") << true << 10.0 << 2500;
        QTest::newRow("kids room NaN") << true << nan << 300;
    }
    void lagFromSeconds()
    {
        QFETCH(bool, kids);
        QFETCH(double, seconds);
        QFETCH(int, lagMs);
        QCOMPARE(moveLagMs350(kids, seconds), lagMs);
        const MoveAttempt guard = MoveAttempt::forRoom(kids, seconds);
        QCOMPARE(guard.lagMs(), lagMs);
        QCOMPARE(guard.confirmMs(), 3000);
        QCOMPARE(guard.state(), MoveState::idle);
    }

    void within8_data()
    {
        QTest::addColumn<Pt>("b");
        QTest::addColumn<bool>("within");
        QTest::newRow("same point") << Pt{5, 5} << true;
        QTest::newRow("diagonal") << Pt{4, 6} << true;
        QTest::newRow("two columns away") << Pt{7, 5} << false;
        QTest::newRow("two rows away") << Pt{5, 3} << false;
    }
    void within8()
    {
        QFETCH(Pt, b);
        QFETCH(bool, within);
        // The leading :: is needed because this slot has the same name and hides the free
        // function. Both orders are compared, as the relation must be symmetric.
        QCOMPARE(::within8({5, 5}, b), within);
        QCOMPARE(::within8(b, {5, 5}), within);
    }

    void script_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("decided");
        QTest::addColumn<QString>("message");

        QTest::newRow("quick release on one point")
            << "d 2 2; t 16; t 290; u 299" << QStringList{"pressing", "pressing", "pressing", "cancelled"}
            << "" << lagNotDone;
        QTest::newRow("armed press point decides")
            << "d 2 2; t 300; u 320" << QStringList{"pressing", "armed", "decided"} << "2,2" << "";
        // A release does not arm the point by itself: 2900 ms have passed, yet without a tick
        // after the lag nothing is armed.
        QTest::newRow("long hold without an arming tick")
            << "d 2 2; u 2900" << QStringList{"pressing", "cancelled"} << "" << lagNotDone;
        QTest::newRow("confirm time ends an armed press")
            << "d 2 2; t 300; t 3000; u 3010" << QStringList{"pressing", "armed", "cancelled", "cancelled"}
            << "" << confirmExpired;
        // The limit counts from the press, not from the last move: the press ends 10 ms after the
        // move at 2990.
        QTest::newRow("confirm time ends a moving press")
            << "d 2 2; m 3 3 2990; t 2999; t 3000" << QStringList{"pressing", "pressing", "pressing", "cancelled"}
            << "" << confirmExpired;
        // The pointer is on 3,2 but has rested there for 50 ms of the 300, so the release falls
        // back to the armed neighbour 2,2.
        QTest::newRow("slide to a neighbour within the lag decides the armed point")
            << "d 2 2; t 300; m 3 2 350; u 400" << QStringList{"pressing", "armed", "pressing", "decided"}
            << "2,2" << "";
        QTest::newRow("resting on the neighbour arms it")
            << "d 2 2; t 300; m 3 2 350; t 640; t 650; u 660"
            << QStringList{"pressing", "armed", "pressing", "pressing", "armed", "decided"} << "3,2" << "";
        // 620 - 320 = 300, so the lag has passed, but without a tick the guard is still pressing.
        // The release decides because the pointer is back on the armed point.
        QTest::newRow("armed point equal to current after the lag")
            << "d 2 2; t 300; m 3 3 310; m 2 2 320; u 620"
            << QStringList{"pressing", "armed", "pressing", "pressing", "decided"} << "2,2" << "";
        QTest::newRow("release two points away")
            << "d 2 2; t 300; m 4 2 350; u 400" << QStringList{"pressing", "armed", "pressing", "cancelled"}
            << "" << leftNeighbourhood;
        // The place of the release counts: the trip to 4,2 does not spoil the press.
        QTest::newRow("away and back to a neighbour")
            << "d 2 2; t 300; m 4 2 350; m 3 2 400; u 420"
            << QStringList{"pressing", "armed", "pressing", "pressing", "decided"} << "2,2" << "";
        // Arming does not ask where the point lies: 4,4 gets armed, and its distance from the
        // press point 2,2 is judged at the release.
        QTest::newRow("leaving the area beats an armed point")
            << "d 2 2; m 4 4 10; t 400; u 410" << QStringList{"pressing", "pressing", "armed", "cancelled"}
            << "" << leftNeighbourhood;
        // The fallback to an armed point needs that point to be near the press as well: 1,0 is
        // next to 0,0, but the armed 2,0 is not, and 1,0 itself has rested for 10 ms.
        QTest::newRow("armed outside the area, released inside within the lag")
            << "d 0 0; m 2 0 10; t 310; m 1 0 320; u 330"
            << QStringList{"pressing", "pressing", "armed", "pressing", "cancelled"} << "" << lagNotDone;
        QTest::newRow("the lag counts from the last move")
            << "d 2 2; m 2 3 100; t 399; t 400; u 410"
            << QStringList{"pressing", "pressing", "pressing", "armed", "decided"} << "2,3" << "";
        QTest::newRow("a move to the same point changes nothing")
            << "d 2 2; t 300; m 2 2 310; u 320" << QStringList{"pressing", "armed", "armed", "decided"} << "2,2"
            << "";
        QTest::newRow("events before the press are ignored")
            << "t 400; m 1 1 10; u 500; d 2 2" << QStringList{"idle", "idle", "idle", "pressing"} << "" << "";
        QTest::newRow("a second press is ignored")
            << "d 2 2; d 5 5; t 300; u 310" << QStringList{"pressing", "pressing", "armed", "decided"} << "2,2"
            << "";
        // decided and cancelled are final states, even for a new press, so a guard serves one
        // press.
        QTest::newRow("a decided guard ignores what follows")
            << "d 2 2; t 300; u 310; m 6 6 320; t 4000; d 1 1; u 4100"
            << QStringList{"pressing", "armed", "decided", "decided", "decided", "decided", "decided"} << "2,2"
            << "";
        QTest::newRow("a cancelled guard ignores what follows")
            << "d 2 2; u 10; t 300; u 400" << QStringList{"pressing", "cancelled", "cancelled", "cancelled"} << ""
            << lagNotDone;
    }
    void script()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, states);
        QFETCH(QString, decided);
        QFETCH(QString, message);
        // This gives a lag of 300 ms, and the times in the rows are built around it.
        MoveAttempt guard = MoveAttempt::forRoom(false, 0.3);
        QCOMPARE(run(guard, script), states);
        const MoveResult& r = guard.result();
        if (decided.isEmpty()) {
            QVERIFY(!r.point.has_value());
        } else {
            const QStringList xy = decided.split(u',');
            QCOMPARE(r.point, (Pt{xy[0].toInt(), xy[1].toInt()}));
            // The decided point is the armed one, whether the pointer rested there at the end or
            // the release fell back to it.
            QCOMPARE(guard.armedPt(), r.point);
        }
        if (message.isEmpty())
            QVERIFY(!r.message.has_value());
        else
            QCOMPARE(r.message, message);
    }

    void pressAndMoveSetTheFields()
    {
        MoveAttempt guard = MoveAttempt::forRoom(true, 0.3);
        guard.down({3, 4});
        QCOMPARE(guard.startPt(), (Pt{3, 4}));
        QCOMPARE(guard.currentPt(), (Pt{3, 4}));
        QCOMPARE(guard.startMs(), 0);
        QCOMPARE(guard.lastMoveMs(), 0);
        QVERIFY(!guard.armedPt().has_value());
        QVERIFY(!guard.leftArea());

        guard.tick(300);
        // From 3,4 to 5,4 is two columns, just outside the eight neighbours, so leftArea is set.
        guard.move({5, 4}, 320);
        QCOMPARE(guard.currentPt(), (Pt{5, 4}));
        QCOMPARE(guard.lastMoveMs(), 320);
        QVERIFY(guard.leftArea());
        QCOMPARE(guard.armedPt(), (Pt{3, 4}));  // a move keeps the armed point
        QCOMPARE(guard.state(), MoveState::pressing);
    }
};

KORVANE_TEST(TestMoveAttempt)
#include "test_move_attempt.moc"
