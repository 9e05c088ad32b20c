#include "net/ai/kv_ai_client.h"
#include "support/hostile_reply.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_result.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString kAiHostileUnreachable =
    QStringLiteral("コルヴァンのサーバにつながりません。時間をおいて、もう一度お試しください。");

// A job's answer: `positions` analysed positions, each with `cands` candidates whose line
// holds `line` moves, each coordinate written as `coordinate`.
QByteArray aiJobAnswer(int positions, int cands, int line, const QByteArray& coordinate = "3")
{
    QByteArray pv;
    for (int k = 0; k < line; ++k)
        pv += (k ? "," : "") + ("[" + coordinate + "," + coordinate + "]");
    const QByteArray cand = R"({"x":3,"y":15,"wr":0.52317458,"lead":1.53162,"visits":1200,"pv":[)" + pv
        + R"(],"d_wr":-0.01236127,"d_lead":-0.41254})";
    QByteArray candList;
    for (int c = 0; c < cands; ++c)
        candList += (c ? "," : "") + cand;
    QByteArray answer = R"({"ok":true,"job":{"id":1,"status":"done","result":{"type":"A","side":"B","pos":[)";
    answer.reserve(qsizetype(positions) * (candList.size() + 64));
    for (int t = 0; t < positions; ++t)
        answer += (t ? "," : "") + (R"({"t":)" + QByteArray::number(t)
                                   + R"(,"c":"B","actual":{"wr":0.5,"lead":0.3},"cands":[)" + candList + "]}");
    return answer + "]}}}";
}

// A 300-move game read at every position, twenty candidates of twenty moves each: as heavy
// as a real answer gets.
QByteArray aiHeaviestAnswer()
{
    return aiJobAnswer(300, 20, 20, "15 ");
}

}  // namespace

// A job's answer from a hostile AI service, from the request to its records: what the
// client holds, what the member reads, and what it costs.
class TestKvAiHostile : public QObject {
    Q_OBJECT
private slots:
    void jobAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("positions");  // read; -1: the answer is refused
        // Whether the turns are held to the yardstick of a hostile reply, the heaviest real
        // answer read just before. A real answer costs what it costs (logged).
        QTest::addColumn<bool>("timed");
        QTest::newRow("the heaviest real answer") << aiHeaviestAnswer() << 300 << false;
        // Within every bound of a list, but more values than an answer holds.
        QTest::newRow("an answer of 2.3 MB") << aiJobAnswer(400, 20, 20, "15 ") << -1 << true;
        // Values as dense as the reply's bytes allow: more than any answer can mean.
        QTest::newRow("a dense answer of 8 MB") << aiJobAnswer(440, 20, 20, "123456789012345678") << -1 << true;
        // A list past its bound is cut there.
        QTest::newRow("more positions than a game has")
            << aiJobAnswer(int(kv_ai_bounds::kPoints) * 2, 1, 0) << int(kv_ai_bounds::kPoints) << true;
    }
    void jobAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, positions);
        QFETCH(bool, timed);
        // A hostile answer costs no more than a small multiple of the heaviest real one,
        // read the same way just before; samples in turn, each with a fresh client.
        Yardstick turns("the heaviest real answer", Yardstick::kHeaviestAnswer);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            if (timed) {
                const std::optional<double> real = readJob(aiHeaviestAnswer(), 300);
                QVERIFY(real);
                turns.yardstick(*real);
            }
            const std::optional<double> turn = readJob(reply, positions);
            QVERIFY(turn);
            turns.work(*turn);
        }
        if (timed)
            QVERIFY2(turns.holds(), turns.figures());
    }

private:
    // The longest turn of asking for a job answered with `reply`, from the request to its
    // records, when `positions` were read (-1: the answer refused as the line's failure);
    // nothing after a failed check.
    std::optional<double> readJob(const QByteArray& reply, int positions)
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
                return client.job(1).map(&board, [](const KvAiAnswer& answer) {
                    if (!answer.ok)
                        return std::pair(-1, answer.error);
                    const Json* job = kvjson::member(answer.body, "job");
                    const Json* result = job ? kvjson::member(*job, "result") : nullptr;
                    const KvAiResult records = KvAiResult::fromJson(result ? *result : Json::object());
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
                QCOMPARE(read->value().second, kAiHostileUnreachable);
            const LoopCost& cost = peer.cost();
            qInfo("%.1f MB: %s", double(reply.size()) / (1024 * 1024), cost.figures().constData());
            QVERIFY2(cost.grewWithinLimit(), cost.figures());
            turn = cost.longestTurnMs();
        }();
        return turn;
    }
};

KORVANE_TEST(TestKvAiHostile)
#include "test_kv_ai_hostile.moc"
