#include "net/ai/kv_ai_client.h"
#include "support/hostile_reply.h"
#include "support/test_registry.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_result.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <optional>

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
    const QByteArray cand = R"({"x":3,"y":15,"wr":0.5231745,"lead":1.531,"visits":1200,"pv":[)" + pv
        + R"(],"d_wr":-0.0123612,"d_lead":-0.412})";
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
        // A 400-move game read at every position, twenty candidates of twenty moves each:
        // as heavy as a real answer gets.
        QTest::newRow("a heavy answer") << aiJobAnswer(400, 20, 20, "15") << 400;
        // Values as dense as the reply's bytes allow: more than any answer can mean.
        QTest::newRow("a dense answer of 8 MB") << aiJobAnswer(440, 20, 20, "123456789012345678") << -1;
        // A list past its bound is cut there.
        QTest::newRow("more positions than a game has")
            << aiJobAnswer(int(kv_ai_bounds::kPoints) * 2, 20, 0) << int(kv_ai_bounds::kPoints);
    }
    void jobAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, positions);
        ManualClock clock;
        HostileReplies peer;
        QVERIFY(peer.listening());
        KvAiClient client(peer.base(), QStringLiteral("t"));
        LoopCost cost;
        {
            std::optional<Outcome<KvAiAnswer>> outcome = peer.serve(reply, [&] { return client.job(1); });
            QVERIFY(outcome && outcome->ok());
            const KvAiAnswer& answer = outcome->value();
            if (positions < 0) {
                QVERIFY(!answer.ok);
                QCOMPARE(answer.error, kAiHostileUnreachable);
            } else {
                QVERIFY(answer.ok);
                // What the board does with it, in one turn: the records read, the answer let go.
                const KvAiResult result = KvAiResult::fromJson(answer.body["job"]["result"]);
                outcome.reset();
                QCOMPARE(result.pos.size(), positions);
                QCOMPARE(result.pos.constLast().cands.size(), 20);
            }
        }
        qInfo("%.1f MB", double(reply.size()) / (1024 * 1024));
        QVERIFY2(cost.withinLimits(0), cost.figures());
    }
};

KORVANE_TEST(TestKvAiHostile)
#include "test_kv_ai_hostile.moc"
