#include "net/ai/kv_ai_client.h"
#include "net/ai/kv_ai_http.h"
#include "net/api/http_call.h"
#include "support/ai_job_answer.h"
#include "support/hostile_reply.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_result.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QTest>

#include <malloc.h>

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

// A game of `moves` moves read at every position, twenty candidates of twenty moves each:
// as heavy as a real answer for that game gets.
QByteArray aiHeaviestAnswer(int moves)
{
    return aiJobAnswer(moves, 20, 20, "15 ");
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
        // Whether the turns are held to the yardstick of a hostile reply, the heaviest real
        // answer of the same game read just before. A real answer costs what it costs (logged).
        QTest::addColumn<bool>("timed");
        // As heavy as a real answer gets, for games of every length the client takes.
        QTest::newRow("a 300-move game read whole") << 300 << aiHeaviestAnswer(300) << 300 << false;
        QTest::newRow("a 400-move game read whole") << 400 << aiHeaviestAnswer(400) << 400 << false;
        QTest::newRow("a 1,000-move game read whole") << 1000 << aiHeaviestAnswer(1000) << 1000 << false;
        // Within every bound of a list, but twice the values an answer of its game can hold:
        // twice its positions, or lines twice as long at every position.
        QTest::newRow("twice what a 400-move game can mean") << 400 << aiHeaviestAnswer(800) << -1 << true;
        QTest::newRow("twice what a 1,000-move game can mean") << 1000 << aiJobAnswer(1000, 20, 45) << -1 << true;
        QTest::newRow("a 400-move answer for a 300-move game") << 300 << aiHeaviestAnswer(400) << -1 << true;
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
        // A hostile answer's longest turn is no more than a small multiple of the heaviest
        // real one's of its game, read the same way just before; samples in turn, each with
        // a fresh client.
        Yardstick turns("the heaviest real answer of the game", kShareOfTheReading);
        for (int sample = 0; sample < kReadingSamples; ++sample) {
            if (timed) {
                const int moves = std::min(gameMoves, int(kv_ai_bounds::kPoints));
                const std::optional<double> real = readJob(aiHeaviestAnswer(moves), gameMoves, moves);
                QVERIFY(real);
                turns.yardstick(*real);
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

    // The answer of a 1,000-move game, 4.8 MB, is read a share a turn: no turn much longer
    // than those of the answer of a game of a tenth of its moves, read ten times over so
    // that as many turns are taken, five times just before and five just after. Each
    // sample is judged against the tenths around it. Read in one turn, the answer held the
    // loop ten times as long.
    void longAnswerInShortTurns()
    {
        Yardstick turns("the answer of a 100-move game, ten times", kTenthOfTheMoves);
        const QByteArray tenthAnswer = aiHeaviestAnswer(100);
        const QByteArray wholeAnswer = aiHeaviestAnswer(1000);
        // Each reading starts on a heap that holds nothing freed, so both pay alike for the
        // fresh pages they take: on some machines a fresh page costs ten times as much as
        // one used before, and a reading that found the pages of the one before would look
        // that much cheaper than one that did not.
        const auto tenths = [&] {
            return Yardstick::longestOf(5, [&] {
                malloc_trim(0);
                return readJob(tenthAnswer, 100, 100).value_or(-1);
            });
        };
        for (int sample = 0; sample < kReadingSamples; ++sample) {
            const double before = tenths();
            malloc_trim(0);
            const std::optional<double> whole = readJob(wholeAnswer, 1000, 1000);
            const double after = tenths();
            QVERIFY(before >= 0 && after >= 0 && whole);
            turns.yardstick(std::max(before, after));
            turns.work(*whole);
        }
        QVERIFY2(turns.holdsInPairs(), turns.pairFigures());
    }

    // A board that goes while its job's answer is on its way wants nothing more read: the
    // reading stops, and the answer fails for whoever else waits on it. Once the text is
    // read, what the reading holds is let go in turns as it would have been: the board's
    // going costs no more than a few turns of the reading.
    void receiverGoneWhileReading_data()
    {
        QTest::addColumn<int>("turns");  // of the reading before the board goes; -1: before the reply
        QTest::addColumn<bool>("timed");
        // The answer's 5.9 MB are checked in some 24 turns and read in some 90; its records
        // are made in the 64 after.
        QTest::newRow("before the reply") << -1 << false;
        QTest::newRow("while its text is read") << 40 << false;
        QTest::newRow("while its records are made") << 125 << true;
    }
    void receiverGoneWhileReading()
    {
        QFETCH(int, turns);
        QFETCH(bool, timed);
        const QByteArray reply = aiHeaviestAnswer(1000);
        Yardstick going("the longest turn of the reading", kTurnsOfTheReading);
        for (int sample = 0; sample < (timed ? kReadingSamples : 1); ++sample) {
            ManualClock clock;
            HostileReplies peer;
            QVERIFY(peer.listening());
            bool reading = false;
            const auto outcome = peer.serve(reply, [&] {
                auto* board = new QObject;
                Pending<KvAiAnswer> answer;
                if (turns < 0) {
                    answer = KvAiClient(peer.base(), QStringLiteral("t")).job(1, 1000, board);
                } else {
                    http_call::Reply http;
                    http.status = 200;
                    http.body = reply;
                    LongestTurn before;
                    answer = KvAiHttp::jobAnswerOf(http, 1000, board);
                    // The reading's shares, one a turn.
                    for (int turn = 0; turn < turns; ++turn)
                        QCoreApplication::processEvents();
                    reading = !answer.isDone();
                    going.yardstick(before.longestMs());
                }
                going.work(Yardstick::cpuMs([board] { delete board; }));
                return answer;
            });
            QVERIFY(reading || turns < 0);
            QVERIFY(outcome);
            QVERIFY(!outcome->ok());
        }
        if (timed)
            QVERIFY2(going.holds(), going.figures());
    }

private:
    // How many times the longest turn of ten readings of the answer of a game of a tenth of
    // the moves the longest turn of a 1,000-move game's answer may take: read a share a
    // turn, the two take about one share's time; read whole, the answer of ten times the
    // moves takes ten times as long.
    static constexpr double kTenthOfTheMoves = 4;
    // How many times the longest turn of the heaviest real answer of its game a hostile
    // answer's may take: both are read a share a turn, so their turns are about one share's
    // time (the dense one's 0.7 to 0.8 times on a quiet machine), and three leaves room for
    // a busy machine's page faults; read whole, a hostile answer takes many shares in one turn.
    static constexpr double kShareOfTheReading = 3;
    // How many times the longest turn of a reading the board's going may take: what the
    // reading holds then is let go a share a turn, while freed at once it takes several
    // times as long as the longest turn.
    static constexpr double kTurnsOfTheReading = 2;
    // Samples of the timed readings: a reading's longest turn is one share among some 180,
    // which a busy machine's page faults stretch now and then (up to four times seen in one
    // of three samples); five keep a single stretched one out of the median.
    static constexpr int kReadingSamples = 5;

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
                return client.job(1, gameMoves, &board).map(&board, [](const KvAiAnswer& answer) {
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
