#include "net/lesson/kv_lesson_client.h"
#include "support/hostile_reply.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"

#include <QTest>

#include <malloc.h>

#include <optional>
#include <utility>

namespace {

const QString kLessonHostileFailure = QStringLiteral("通信の具合をお確かめください。");

// A month's answer of `count` slot rows, of every key a slot row has or of its id alone.
QByteArray lessonMonth(qsizetype count, bool full = true)
{
    QByteArray rows;
    rows.reserve(count * 330);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray day = QByteArray::number(20250101 + i % 28);
        rows += (i ? "," : "") + (R"({"slot_id":)" + QByteArray::number(100000 + i));
        if (full)
            rows += R"(,"date":)" + day + R"(,"time":"19:30","pro_userid":)" + QByteArray::number(5000 + i % 100)
                + R"(,"pro_name":"指導棋士 山田太郎","status":1,"capacity":4,"used":2,"done":0,)"
                  R"("minutes":90,"fee_base":2200,"fee_per_10min":440,"fee_comment":1100,)"
                  R"("handi_down_ok":1,"mine":false)";
        rows += "}";
    }
    return R"({"ok":true,"slots":[)" + rows
        + R"(],"carry":0,"carry_text":"","title":"2025年1月","prev_ym":202412,"next_ym":202502,"ym":202501})";
}

}  // namespace

class TestKvLessonHostile : public QObject {
    Q_OBJECT
private slots:
    // A month's slots as many as a month can hold read whole, at a cost that grows with
    // the rows (against a quarter of them); more rows are cut at the bound, and an answer
    // of more values than the line's budget is unreadable (the member reads the failure
    // text), each at no more than a small multiple of what a month at the bound costs.
    void monthOfSlots_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<bool>("full");
        QTest::addColumn<qsizetype>("read");  // -1: unreadable
        QTest::newRow("a month at the bound") << lesson_bounds::kMaxRows << true << lesson_bounds::kMaxRows;
        QTest::newRow("more rows than a month holds") << 3 * lesson_bounds::kMaxRows << false << lesson_bounds::kMaxRows;
        QTest::newRow("beyond the values of an answer") << 2 * lesson_bounds::kMaxRows << true << qsizetype(-1);
    }
    void monthOfSlots()
    {
        QFETCH(qsizetype, count);
        QFETCH(bool, full);
        QFETCH(qsizetype, read);
        const QByteArray reply = lessonMonth(count, full);
        const bool atTheBound = count == lesson_bounds::kMaxRows;
        const qsizetype yardstickRows = atTheBound ? lesson_bounds::kMaxRows / 4 : lesson_bounds::kMaxRows;
        Yardstick turns(atTheBound ? "a quarter of the rows" : "a month at the bound",
                        atTheBound ? Yardstick::kQuarterSize : Yardstick::kHeaviestAnswer);
        // Samples in turn, each with a fresh client.
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            // A month and its quarter each start on a heap that holds nothing freed, so both
            // pay alike for the fresh pages they take: on some machines a fresh page costs
            // ten times as much as one used before, and whether a reading finds the pages of
            // the one before depends on how the allocator laid out all that went before.
            if (atTheBound)
                malloc_trim(0);
            const std::optional<double> plain = readMonth(lessonMonth(yardstickRows), yardstickRows);
            QVERIFY(plain);
            turns.yardstick(*plain);
            if (atTheBound)
                malloc_trim(0);
            const std::optional<double> turn = readMonth(reply, read);
            QVERIFY(turn);
            turns.work(*turn);
        }
        QVERIFY2(turns.holds(), turns.figures());
    }

private:
    // The longest turn of asking for a month answered with `reply`, when `read` rows were
    // taken (-1: unreadable); nothing after a failed check.
    std::optional<double> readMonth(const QByteArray& reply, qsizetype read)
    {
        std::optional<double> turn;
        [&] {
            ManualClock clock;
            HostileReplies peer;
            QVERIFY(peer.listening());
            KvLessonClient client(peer.base(), QStringLiteral("t"));
            // What the screen does with the answer in the turn it arrives: the rows taken
            // (or the failure's text), the answer let go.
            QObject screen;
            const auto taken = peer.serve(reply, [&] {
                return client.slotsOf(202501).map(&screen, [](const KvLessonAnswer& answer) {
                    return answer.ok() ? std::pair(answer.rows("slots").size(), QString())
                                       : std::pair(qsizetype(-1), answer.error());
                });
            });
            QVERIFY(taken && taken->ok());
            QCOMPARE(taken->value().first, read);
            if (read < 0)
                QCOMPARE(taken->value().second, kLessonHostileFailure);
            const LoopCost& cost = peer.cost();
            qInfo("%.1f MB: %s", double(reply.size()) / (1024 * 1024), cost.figures().constData());
            QVERIFY2(cost.grewWithinLimit(), cost.figures());
            turn = cost.longestTurnMs();
        }();
        return turn;
    }
};

KORVANE_TEST(TestKvLessonHostile)
#include "test_kv_lesson_hostile.moc"
