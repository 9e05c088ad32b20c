#include "support/busy_answers.h"
#include "support/hostile_peer.h"
#include "support/lesson_rig.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/async/manual_clock.h"

#include <QTest>

// The lesson screen given a month of as many slots as a month holds: the loop is never
// held for much longer than by a month of a tenth of them (reloaded three times, as many
// turns), and the memory stays bounded, while the table shows every row as before.
class TestLessonMonthBounds : public QObject {
    Q_OBJECT
private:
    ManualClock _clock;
    std::unique_ptr<LessonRig> _rig;

    // The longest turn of `times` reloads of a month of `rows` slots, each with its table
    // drawn, from the turn after the service wrote its answer: the service shares the
    // page's thread, and its writing of a reply of megabytes (handed to the system over the
    // next few turns) is no work of the page's. The growth of the last goes to `growthMb`.
    double reloadTurn(int rows, bool bigInteger = false, double* growthMb = nullptr, int times = 1)
    {
        _rig->faults().clear();
        _rig->faults().script(LessonRig::kSlotsPath, Fault::answerWith(200, busy_answers::lessonMonth(rows, bigInteger)),
                              -1);
        QTest::qWait(50);
        double longest = 0;
        for (int time = 0; time < times; ++time) {
            const int served = _rig->faults().count(LessonRig::kSlotsPath);
            (void)_rig->st()._reload();
            if (!LessonRig::waitFor([&] { return _rig->faults().count(LessonRig::kSlotsPath) > served; }))
                return 1e9;
            // It writes a reply of megabytes over several turns, as the system takes it.
            if (!LessonRig::waitFor([&] { return !_rig->service->writing(); }))
                return 1e9;
            const LoopCost cost;
            if (!_rig->settle())
                return 1e9;
            QTest::qWait(100);
            if (growthMb)
                *growthMb = std::max(*growthMb, cost.residentGrowthMb());
            longest = std::max(longest, cost.longestTurnMs());
        }
        return longest;
    }
    // A month of a tenth of the rows takes about a third of the turns: reloaded three times,
    // about as many, so its longest turn meets as many of a busy machine's bursts.
    static constexpr int kTenthRuns = 3;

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
        // The first month of 10,000 rows takes its memory fresh from the system, which on a
        // loaded machine held one turn 30 ms for what later months do in 4: that one is
        // judged for its growth, and the turns of both sides on memory the process holds.
        Yardstick::keepFreedMemory();
        double growthMb = 0;
        (void)reloadTurn(10'000, false, &growthMb);
        // A turn that grows with the rows takes ten times as long at ten times the rows.
        Yardstick turns("a tenth of the rows, three times", 4);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            turns.yardstick(reloadTurn(1'000, false, nullptr, kTenthRuns));
            QCOMPARE(_rig->table()->rowCount(), 1'000);
            turns.work(reloadTurn(10'000));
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
