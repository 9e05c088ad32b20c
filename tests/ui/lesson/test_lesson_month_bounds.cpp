#include "support/hostile_peer.h"
#include "support/lesson_rig.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QTest>

namespace {

// A month's answer of `count` slot rows of every key a slot row has.
QByteArray monthOf(int count)
{
    QByteArray rows;
    rows.reserve(count * 330);
    for (int i = 0; i < count; ++i)
        rows += (i ? "," : "") + (R"({"slot_id":)" + QByteArray::number(100000 + i)) + R"(,"date":)"
            + QByteArray::number(20261001 + i % 28) + R"(,"time":"19:30","pro_userid":)" + QByteArray::number(5000 + i % 100)
            + R"(,"pro_name":"指導棋士 山田太郎","status":1,"capacity":4,"used":2,"done":0,)"
              R"("minutes":90,"fee_base":2200,"fee_per_10min":440,"fee_comment":1100,)"
              R"("handi_down_ok":1,"mine":false})";
    return R"({"ok":true,"slots":[)" + rows
        + R"(],"carry":0,"carry_text":"","title":"2026年10月","prev_ym":202609,"next_ym":202611,"ym":202610})";
}

}  // namespace

// The lesson screen given a month of as many slots as a month holds: the loop is never
// held for much longer than by a month of a tenth of them, and the memory stays bounded,
// while the table shows every row as before.
class TestLessonMonthBounds : public QObject {
    Q_OBJECT
private:
    ManualClock _clock;
    std::unique_ptr<LessonRig> _rig;

    struct MonthCost {
        double turnMs = 0;
        double growthMb = 0;
    };
    // The reload of a month of `rows` slots, its table drawn; the middle one of three.
    MonthCost reloadCost(int rows)
    {
        _rig->faults().clear();
        _rig->faults().script(LessonRig::kSlotsPath, Fault::answerWith(200, monthOf(rows)), -1);
        QList<double> turns;
        QList<double> growths;
        for (int sample = 0; sample < 3; ++sample) {
            QTest::qWait(50);
            const LoopCost cost;
            (void)_rig->st()._reload();
            if (!_rig->settle())
                return {};
            QTest::qWait(100);
            turns << cost.longestTurnMs();
            growths << cost.residentGrowthMb();
        }
        return {LoopCost::median(turns), LoopCost::median(growths)};
    }
    static QByteArray figures(const MonthCost& c, const MonthCost& yardstick)
    {
        return QByteArray::number(c.turnMs, 'f', 1) + " ms, +" + QByteArray::number(c.growthMb, 'f', 1)
            + " MB; a tenth of the rows: " + QByteArray::number(yardstick.turnMs, 'f', 1) + " ms";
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
        const MonthCost yardstick = reloadCost(1'000);
        QCOMPARE(_rig->table()->rowCount(), 1'000);
        const MonthCost cost = reloadCost(10'000);
        qInfo("%s", figures(cost, yardstick).constData());
        QCOMPARE(_rig->table()->rowCount(), 10'000);
        QCOMPARE(_rig->table()->cell(9'999, 0), QStringLiteral("10月4日(日)"));
        QCOMPARE(_rig->table()->cell(9'999, 2), QStringLiteral("指導棋士 山田太郎"));
        QVERIFY2(cost.turnMs <= 4 * yardstick.turnMs, figures(cost, yardstick));
        QVERIFY2(cost.growthMb <= LoopCost::kGrowthLimitMb, figures(cost, yardstick));
    }
};

KORVANE_TEST(TestLessonMonthBounds)
#include "test_lesson_month_bounds.moc"
