#include "support/busy_answers.h"
#include "support/hostile_peer.h"
#include "support/lesson_rig.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/async/manual_clock.h"

#include <QTest>

// The lesson screen given a month of as many slots as a month holds: the loop is never
// held for much longer than by a month of a tenth of them, and the memory stays bounded,
// while the table shows every row as before.
class TestLessonMonthBounds : public QObject {
    Q_OBJECT
private:
    ManualClock _clock;
    std::unique_ptr<LessonRig> _rig;

    // The longest turn of the reload of a month of `rows` slots, its table drawn; its
    // growth goes to `growthMb`.
    double reloadTurn(int rows, bool bigInteger = false, double* growthMb = nullptr)
    {
        _rig->faults().clear();
        _rig->faults().script(LessonRig::kSlotsPath, Fault::answerWith(200, busy_answers::lessonMonth(rows, bigInteger)),
                              -1);
        QTest::qWait(50);
        const LoopCost cost;
        (void)_rig->st()._reload();
        if (!_rig->settle())
            return 1e9;
        QTest::qWait(100);
        if (growthMb)
            *growthMb = std::max(*growthMb, cost.residentGrowthMb());
        return cost.longestTurnMs();
    }

private slots:
    void init()
    {
        _rig = std::make_unique<LessonRig>();
        QVERIFY(_rig->signIn(QStringLiteral("花子"), false));
        QVERIFY(_rig->open());
    }
    void cleanup() { _rig.reset(); }

    void monthAtItsBound()
    {
        // A turn that grows with the rows takes ten times as long at ten times the rows.
        Yardstick turns("a tenth of the rows", 4);
        double growthMb = 0;
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            turns.yardstick(reloadTurn(1'000));
            QCOMPARE(_rig->table()->rowCount(), 1'000);
            turns.work(reloadTurn(10'000, false, &growthMb));
        }
        QCOMPARE(_rig->table()->rowCount(), 10'000);
        QCOMPARE(_rig->table()->cell(9'999, 0), QStringLiteral("10月4日(日)"));
        QCOMPARE(_rig->table()->cell(9'999, 2), QStringLiteral("指導棋士 山田太郎"));
        QVERIFY2(turns.holds(), turns.figures());
        QVERIFY2(growthMb <= LoopCost::kGrowthLimitMb, QByteArray::number(growthMb, 'f', 1) + " MB");
    }

    // The same month with an integer beyond 64 bits in its last row, which the reading
    // takes in its stride: its turns no longer than those of the month without it, with
    // room for noise (the same work measured up to 1.4 times apart, as the table's shares
    // fall), while a second reading of the whole text in one turn takes three times as long.
    void monthWithAnIntegerBeyond64Bits()
    {
        Yardstick turns("the month without the integer", 2);
        // More samples than usual: the multiple leaves less room.
        for (int sample = 0; sample < 7; ++sample) {
            turns.yardstick(reloadTurn(10'000));
            turns.work(reloadTurn(10'000, true));
        }
        QCOMPARE(_rig->table()->rowCount(), 10'000);
        QCOMPARE(_rig->table()->cell(9'999, 0), QStringLiteral("10月4日(日)"));
        QCOMPARE(_rig->table()->cell(9'999, 2), QStringLiteral("指導棋士 山田太郎"));
        QVERIFY2(turns.holds(), turns.figures());
    }
};

KORVANE_TEST(TestLessonMonthBounds)
#include "test_lesson_month_bounds.moc"
