#include "net/ai/kv_ai_client.h"
#include "support/ai_job_answer.h"
#include "support/hostile_reply.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_result.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QString kAiHostileUnreachable =
    QStringLiteral("コルヴァンのサーバにつながりません。時間をおいて、もう一度お試しください。");
const QString kAiHostileBeyond = QStringLiteral("AIの答えが、この対局の答えとしては大きすぎるため、読み込めませんでした。");

// What a real answer may make the process grow by: the heaviest, a 1,000-move game read at
// every position, holds some 1.4 million values. The address sanitizer's quarantine keeps
// what was freed, so there growth is only reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kAiRealAnswerGrowthMb = std::numeric_limits<double>::infinity();
#else
constexpr double kAiRealAnswerGrowthMb = 150;
#endif

// A reply of `size` bytes that holds a few long texts: what its bytes alone cost.
QByteArray aiPlainReply(qsizetype size)
{
    QByteArray reply = R"({"ok":true,"job":{"id":1,"status":"done","notes":[)";
    const QByteArray text(100'000, 'a');
    while (reply.size() + text.size() + 8 < size)
        reply += (reply.endsWith('[') ? "\"" : ",\"") + text + "\"";
    return reply + "]}}";
}

}  // namespace

// A job's answer from a hostile AI service, from the request to its records: what the
// client holds, what the member reads, and what it costs.
class TestKvAiHostile : public QObject {
    Q_OBJECT
private slots:
    void jobAnswers_data()
    {
        QTest::addColumn<int>("gameMoves");  // of the game the job was ordered for
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("positions");  // read; -1: the answer is refused as beyond its game, -2: unreadable
        // Whether the turns are judged against a plain message of the same size. A real
        // answer costs what it costs (logged); one past the bounds costs little.
        QTest::addColumn<bool>("timed");
        // A game read at every position, twenty candidates of twenty moves each: as heavy
        // as a real answer gets, for games of every length the client takes.
        QTest::newRow("a 300-move game read whole") << 300 << aiJobAnswer(300, 20, 20, "15 ") << 300 << false;
        QTest::newRow("a 400-move game read whole") << 400 << aiJobAnswer(400, 20, 20, "15 ") << 400 << false;
        QTest::newRow("a 1,000-move game read whole") << 1000 << aiJobAnswer(1000, 20, 20, "15 ") << 1000 << false;
        // Within every bound of a list, but more values than an answer of its game holds.
        QTest::newRow("twice what a 400-move game can mean")
            << 400 << aiJobAnswer(800, 20, 20, "15 ") << -1 << true;
        QTest::newRow("a 400-move answer for a 300-move game") << 300 << aiJobAnswer(400, 20, 20, "15 ") << -1 << true;
        // Values as dense as the reply's bytes allow: more than any answer of its game can mean.
        QTest::newRow("a dense answer of 8 MB") << 300 << aiJobAnswer(440, 20, 20, "123456789012345678") << -1 << true;
        // A list past its bound is cut there.
        QTest::newRow("more positions than a game has")
            << int(kv_ai_bounds::kPoints) << aiJobAnswer(int(kv_ai_bounds::kPoints) * 2, 1, 0)
            << int(kv_ai_bounds::kPoints) << true;
        // A reply that is no JSON is not the service's answer at all.
        QTest::newRow("a page of the gateway") << 300 << QByteArray("<html>502</html>") << -2 << true;
    }
    void jobAnswers()
    {
        QFETCH(int, gameMoves);
        QFETCH(QByteArray, reply);
        QFETCH(int, positions);
        QFETCH(bool, timed);
        // A reply refused or cut at its bounds costs no more than a small multiple of a
        // plain message of its size, read the same way just before (reading it whole costs
        // a hundred times that); samples in turn, each with a fresh client.
        Yardstick turns("a plain message of that size", Yardstick::kPlainMessage);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            if (timed) {
                const std::optional<double> plain = readJob(aiPlainReply(reply.size()), gameMoves, 0);
                QVERIFY(plain);
                turns.yardstick(*plain);
            }
            const std::optional<double> turn = readJob(reply, gameMoves, positions);
            QVERIFY(turn);
            turns.work(*turn);
        }
        if (timed)
            QVERIFY2(turns.holds(), turns.figures());
        else
            qInfo("median turn %.1f ms", turns.workMs());
    }

private:
    // The longest turn of asking for a job of a game of `gameMoves` moves answered with
    // `reply`, from the request to its records, when `positions` were read (-1: the reply
    // refused as beyond its game, -2: refused as unreadable); nothing after a failed check.
    std::optional<double> readJob(const QByteArray& reply, int gameMoves, int positions)
    {
        std::optional<double> turn;
        [&] {
            ManualClock clock;
            HostileReplies peer;
            QVERIFY(peer.listening());
            KvAiClient client(peer.base(), QStringLiteral("t"));
            // What the board does with the answer in the turn it arrives: the records read
            // from it (or its text taken), the answer let go.
            QObject board;
            const auto read = peer.serve(reply, [&] {
                return client.job(1, gameMoves).map(&board, [](const KvAiAnswer& answer) {
                    if (!answer.ok)
                        return std::pair(answer.beyondBounds ? -1 : -2, answer.error);
                    const KvAiResult records = answer.result.value_or(KvAiResult());
                    // Every position read keeps its candidates and their lines.
                    const bool whole = std::all_of(records.pos.cbegin(), records.pos.cend(), [](const KvAiPos& p) {
                        return !p.cands.isEmpty() && p.cands.constLast().pv.size() == p.cands.constFirst().pv.size();
                    });
                    return std::pair(whole ? int(records.pos.size()) : -2, QString());
                });
            });
            QVERIFY(read && read->ok());
            QCOMPARE(read->value().first, positions);
            if (positions < 0)
                QCOMPARE(read->value().second, positions == -1 ? kAiHostileBeyond : kAiHostileUnreachable);
            const LoopCost& cost = peer.cost();
            qInfo("%.1f MB: %s", double(reply.size()) / (1024 * 1024), cost.figures().constData());
            QVERIFY2(positions > 0 ? cost.residentGrowthMb() <= kAiRealAnswerGrowthMb : cost.grewWithinLimit(),
                     cost.figures());
            turn = cost.longestTurnMs();
        }();
        return turn;
    }
};

KORVANE_TEST(TestKvAiHostile)
#include "test_kv_ai_hostile.moc"
