#include "localservice/local_service.h"
#include "net/ai/kv_ai_client.h"
#include "support/await_outcome.h"
#include "support/json_compare.h"
#include "support/signed_in_rig.h"
#include "support/test_registry.h"
#include "util/ai/ai_logic_320.h"
#include "util/ai/kv_ai_game_ref.h"
#include "util/ai/kv_ai_order.h"
#include "util/ai/kv_ai_result.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kSame = 1e-9;

// A game of `count` moves on distinct points of 19 lines, black first.
KvAiGameRef serviceGame(int count)
{
    KvAiGameRef game;
    game.gameId = u"g-side"_s;
    game.kind = u"net"_s;
    for (int i = 0; i < count; ++i) {
        const int p = (i * 37 + 5) % 361;
        game.moves.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", p % 19}, {"y", p / 19}});
    }
    return game;
}

// Polls a job of `game` until the service says it ended: the last poll's answer.
std::optional<KvAiAnswer> serviceJobToEnd(const KvAiClient& client, const KvAiGameRef& game, qint64 id)
{
    for (int i = 0; i < 5; ++i) {
        const auto outcome = awaitOutcome(client.job(id, game.moves.size(), QCoreApplication::instance()));
        if (!outcome || !outcome->ok())
            return std::nullopt;
        const Json job = outcome->value().body["job"];
        if (job.value("status", "") == "done" || job.value("status", "") == "failed")
            return outcome->value();
    }
    return std::nullopt;
}

// Orders a job of `game` and waits for its answer; none when it was refused or never ended.
std::optional<KvAiResult> serviceAnswer(const KvAiClient& client, const KvAiGameRef& game, qint64 info,
                                        const KvAiOrder& order, qint64* id = nullptr)
{
    const auto started = awaitOutcome(client.start(info, order));
    if (!started || !started->ok() || !started->value().ok || !started->value().body["job_id"].is_number_integer())
        return std::nullopt;
    const qint64 job = started->value().body["job_id"].get<qint64>();
    if (id)
        *id = job;
    const std::optional<KvAiAnswer> done = serviceJobToEnd(client, game, job);
    return done ? done->result : std::nullopt;
}

// The graph's win rate and lead at position t as the board draws them for the side: the
// series are black's, and the board turns them for white.
double sideRate(const KvAiResult& r, int t)
{
    const double black = *r.graphWr[t];
    return r.side == u"W" ? 1 - black : black;
}

double sideLead(const KvAiResult& r, int t)
{
    const double black = *r.graphLead[t];
    return r.side == u"W" ? -black : black;
}

// +1 when a gain seen from the answer's side is a gain for `colour`, else −1.
int towards(const KvAiResult& r, const QString& colour)
{
    return colour == r.side ? 1 : -1;
}

QString shown(std::optional<double> wr, std::optional<double> lead)
{
    return ai_logic_320::kvAiPctDiff(wr) + u"・"_s + ai_logic_320::kvAiMoku(lead);
}

}  // namespace

class TestAiServiceAnswers : public QObject {
    Q_OBJECT
private slots:
    // The service's own answers, read as the AI board reads them, tell one story from the
    // side asked: the move played and each candidate are seen from that side, beside a
    // graph the board turns for it; the AI's first choice keeps the position's lead and
    // every candidate is at least as good as the move played for the side that played it,
    // its difference taken from that move; a move's loss is what the first choice is worth
    // more to its mover; the worst and good moves listed are the side's own (of the stage
    // asked for 段階しぼり), their losses vary, and the averages are those of the losses.
    void answersFromTheSideAsked_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("side");
        for (const char* side : {"B", "W"}) {
            QTest::addRow("振り返り, %s", side) << "A" << 0 << side;
            QTest::addRow("お尋ね, %s", side) << "B" << 0 << side;
            QTest::addRow("段階しぼり, opening, %s", side) << "C" << 1 << side;
            QTest::addRow("段階しぼり, middle game, %s", side) << "C" << 2 << side;
            QTest::addRow("段階しぼり, endgame, %s", side) << "C" << 3 << side;
        }
    }
    void answersFromTheSideAsked()
    {
        QFETCH(QString, type);
        QFETCH(int, stage);
        QFETCH(QString, side);
        SignedInRig rig;
        QVERIFY(rig.start());
        const KvAiClient client(rig.service->generalBase(), rig.wsToken);
        const KvAiGameRef game = serviceGame(60);
        AWAIT_VALUE(home, client.home(game));
        KvAiOrder order(type, side);
        if (type == u"B")
            order.turns = QList<int>{0, 5, 9, 30};
        if (type == u"C")
            order.stage = stage;
        const std::optional<KvAiResult> answer = serviceAnswer(client, game, home.body["info_id"].get<qint64>(), order);
        QVERIFY(answer);
        const KvAiResult& r = *answer;
        QCOMPARE(r.side, side);
        QCOMPARE(r.graphWr.size(), 61);
        QCOMPARE(r.graphLead.size(), 61);
        const auto colourOf = [&game](int m) { return QString::fromStdString(game.moves[m - 1]["color"].get<std::string>()); };

        // Each move's loss is the mover's, and what the graph lost by it.
        for (int m = 1; m <= 60; ++m) {
            const int mover = towards(r, colourOf(m));
            QVERIFY(*r.lossWr[m - 1] >= 0 && *r.lossLead[m - 1] >= 0);
            QVERIFY(std::abs(*r.lossWr[m - 1] - mover * (sideRate(r, m - 1) - sideRate(r, m))) < kSame);
            QVERIFY(std::abs(*r.lossLead[m - 1] - mover * (sideLead(r, m - 1) - sideLead(r, m))) < kSame);
        }

        QVERIFY(!r.pos.isEmpty());
        for (const KvAiPos& p : r.pos) {
            QCOMPARE(p.c, colourOf(p.t + 1));
            // The move played reads as the graph after it, the first choice as before it.
            QVERIFY(std::abs(*p.actualWr - sideRate(r, p.t + 1)) < kSame);
            QVERIFY(std::abs(*p.actualLead - sideLead(r, p.t + 1)) < kSame);
            QVERIFY(!p.cands.isEmpty());
            QVERIFY(std::abs(*p.cands[0].wr - sideRate(r, p.t)) < kSame);
            QVERIFY(std::abs(*p.cands[0].lead - sideLead(r, p.t)) < kSame);
            const int mover = towards(r, p.c);
            for (const KvAiCand& c : p.cands) {
                QVERIFY2(mover * (*c.wr - *p.actualWr) > -kSame, qPrintable(QString::number(p.t)));
                QVERIFY2(mover * (*c.lead - *p.actualLead) > -kSame, qPrintable(QString::number(p.t)));
                QVERIFY(std::abs(*c.dWr - (*c.wr - *p.actualWr)) < kSame);
                QVERIFY(std::abs(*c.dLead - (*c.lead - *p.actualLead)) < kSame);
            }
        }
        if (type == u"B") {
            QCOMPARE(r.pos.size(), 4);
            return;
        }

        // 一覧: the side's own moves; a worst move's loss is what its first candidate makes
        // up, a good move is the first candidate itself.
        QCOMPARE(r.bad.size() + r.good.size() > 0, true);
        QCOMPARE(r.goodPos.size(), r.good.size());
        const std::pair<int, int> range = type == u"C"
            ? std::pair(home.body["stages"][stage - 1]["range"][0].get<int>(),
                        home.body["stages"][stage - 1]["range"][1].get<int>())
            : std::pair(1, 60);
        QSet<double> losses;
        for (const int m : r.bad) {
            QCOMPARE(colourOf(m), side);
            QVERIFY(m >= range.first && m <= range.second);
            QVERIFY(*r.lossLead[m - 1] > 0);
            const KvAiPos* p = r.posAt(m - 1);
            QVERIFY(p);
            QCOMPARE(shown(p->cands[0].dWr, p->cands[0].dLead), shown(r.lossWr[m - 1], r.lossLead[m - 1]));
            QVERIFY(!r.good.contains(m));
            losses.insert(*r.lossLead[m - 1]);
        }
        for (int i = 0; i < r.good.size(); ++i) {
            const int m = r.good[i];
            QCOMPARE(r.goodPos[i].m, m);
            QVERIFY(*r.goodPos[i].gap > 0);
            QCOMPARE(colourOf(m), side);
            QVERIFY(m >= range.first && m <= range.second);
            const KvAiPos* p = r.posAt(m - 1);
            QVERIFY(p);
            KV_COMPARE_JSON(Json(p->cands[0].x), game.moves[m - 1]["x"]);
            KV_COMPARE_JSON(Json(p->cands[0].y), game.moves[m - 1]["y"]);
            QCOMPARE(shown(p->cands[0].dWr, p->cands[0].dLead), u"0％・0.0目"_s);
            QCOMPARE(*r.lossLead[m - 1], 0.0);
        }
        if (type == u"C")
            return;
        QCOMPARE(r.bad.size(), 5);
        QCOMPARE(r.good.size(), 5);
        QVERIFY2(losses.size() > 1, "every worst move loses the same");
        // 着手の平均スコアー: each side's average loss per move over the game.
        QVERIFY(r.avg);
        for (const QString& colour : {u"B"_s, u"W"_s}) {
            double sum = 0;
            int count = 0;
            for (int m = 1; m <= 60; ++m) {
                if (colourOf(m) == colour) {
                    sum += *r.lossLead[m - 1];
                    ++count;
                }
            }
            const KvAiAvgRow& row = colour == u"B" ? r.avg->b : r.avg->w;
            QVERIFY(std::abs(*row[0] - sum / count) < 0.006);
        }
    }

    // The worst moves follow the game: two games of the same length list other moves at
    // other losses, and a loss can pass what the old rule allowed (11 %).
    void lossesVaryWithTheGame()
    {
        SignedInRig rig;
        QVERIFY(rig.start());
        const KvAiClient client(rig.service->generalBase(), rig.wsToken);
        QList<QList<int>> worst;
        double most = 0;
        for (const int shift : {0, 1}) {
            KvAiGameRef game = serviceGame(60 + shift);
            game.gameId = u"g-vary-%1"_s.arg(shift);
            if (shift)
                game.moves.removeFirst();  // the same points, one colour each the other way
            AWAIT_VALUE(home, client.home(game));
            const std::optional<KvAiResult> answer
                = serviceAnswer(client, game, home.body["info_id"].get<qint64>(), KvAiOrder(u"A"_s, u"B"_s));
            QVERIFY(answer);
            const KvAiResult& r = *answer;
            worst.append(r.bad);
            for (const std::optional<double>& loss : r.lossWr)
                most = std::max(most, loss.value_or(0));
        }
        QVERIFY(worst[0] != worst[1]);
        QVERIFY(most > 0.11);
    }

    // Questions are answered from the side asked: a move of that side spoils its lead, one
    // of the other side helps it, each against the AI's choice there (the graph's position,
    // or the candidate whose line is questioned); the replies are seen from the side that
    // replies, the first keeping the lead the questioned move left.
    void questionsFromTheSideAsked_data()
    {
        QTest::addColumn<QString>("side");
        QTest::newRow("black") << "B";
        QTest::newRow("white") << "W";
    }
    void questionsFromTheSideAsked()
    {
        QFETCH(QString, side);
        SignedInRig rig;
        QVERIFY(rig.start());
        const KvAiClient client(rig.service->generalBase(), rig.wsToken);
        const KvAiGameRef game = serviceGame(30);
        AWAIT_VALUE(home, client.home(game));
        const qint64 info = home.body["info_id"].get<qint64>();
        qint64 parentId = 0;
        const std::optional<KvAiResult> parentAnswer = serviceAnswer(client, game, info, KvAiOrder(u"A"_s, side), &parentId);
        QVERIFY(parentAnswer);
        const KvAiResult& parent = *parentAnswer;
        const KvAiPos& read = parent.pos.first();
        KvAiOrder order(u"Q"_s, side);
        order.parent = parentId;
        order.questions = QList<KvAiQDraft>{{10, -1, 0, QPoint(0, 18)}, {11, -1, 0, QPoint(0, 18)},
                                            {read.t, 0, 1, QPoint(18, 0)}};
        const std::optional<KvAiResult> answer = serviceAnswer(client, game, info, order);
        QVERIFY(answer);
        const KvAiResult& r = *answer;
        QCOMPARE(r.questions.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const KvAiQAnswer& q = r.questions[i];
            QCOMPARE(q.side, side);
            const QString mover = game.moves[q.t]["color"] == "B" ? u"B"_s : u"W"_s;
            QCOMPARE(q.c, i == 2 ? (mover == u"B" ? u"W"_s : u"B"_s) : mover);
            QCOMPARE(q.replyColor, q.c == u"B" ? u"W"_s : u"B"_s);
            // Worse for the side that played the questioned move, by what it lost.
            const int sign = q.c == side ? 1 : -1;
            QVERIFY(sign * *q.dWr < 0 || std::abs(*q.wr - 0.5) > 0.49);
            QVERIFY(sign * *q.dLead < 0);
            const double choiceWr = i == 2 ? *read.cands[0].wr : sideRate(parent, q.t);
            const double choiceLead = i == 2 ? *read.cands[0].lead : sideLead(parent, q.t);
            QVERIFY(std::abs(*q.wr - *q.dWr - choiceWr) < kSame);
            QVERIFY(std::abs(*q.lead - *q.dLead - choiceLead) < kSame);
            // The replies, seen from the replier.
            QVERIFY(!q.reply.isEmpty());
            const bool same = q.replyColor == side;
            QVERIFY(std::abs(*q.reply[0].wr - (same ? *q.wr : 1 - *q.wr)) < kSame);
            QVERIFY(std::abs(*q.reply[0].lead - (same ? *q.lead : -*q.lead)) < kSame);
            for (const KvAiCand& c : q.reply)
                QVERIFY(*c.wr <= *q.reply[0].wr + kSame);
        }
    }

    // A job is dated when it was ordered, on the program's clock, and the saved list shows
    // the newest first.
    void jobsDatedWhenOrdered()
    {
        SignedInRig rig;
        QVERIFY(rig.start());
        rig.clock->advance(49 * 24 * 3600 * 1000LL + 14 * 60 * 1000);  // 2026-12-16 09:19
        const KvAiClient client(rig.service->generalBase(), rig.wsToken);
        const KvAiGameRef game = serviceGame(15);
        AWAIT_VALUE(home, client.home(game));
        const KvAiOrder order(u"A"_s, u"B"_s);
        AWAIT_VALUE(first, client.start(home.body["info_id"].get<qint64>(), order));
        QVERIFY(first.ok);
        rig.clock->advance(24 * 3600 * 1000LL);
        AWAIT_VALUE(again, client.start(home.body["info_id"].get<qint64>(), order));
        QVERIFY(again.ok);
        AWAIT_VALUE(reloaded, client.home(game));
        KV_COMPARE_JSON(reloaded.body["saved"][0]["created_at"], Json("2026-12-17 09:19"));
        KV_COMPARE_JSON(reloaded.body["saved"][1]["created_at"], Json("2026-12-16 09:19"));
    }
};

KORVANE_TEST(TestAiServiceAnswers)

#include "test_ai_service_answers.moc"
