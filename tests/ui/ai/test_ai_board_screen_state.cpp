#include "localservice/local_service.h"
#include "support/ai_job_answer.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "ui/ai/ai_board_screen_state.h"
#include "util/json/json.h"

#include "ai_flow_rig.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kOrdered = u"AIに頼みました。そのままお待ちください（この画面を閉じても、読み終えた答えは残ります）。"_s;
const QString kDone = u"読み終えました。時間の制限なく、ご覧いただけます。"_s;

// The home is in, and the loads it started.
bool flowLoaded(AiFlowRig& f)
{
    return waitUntil([&] { return f.state->home().has_value(); });
}

// Presses start (or questions) and answers its dialog yes; true once the order's answer
// is in and its first poll went out.
bool flowOrder(AiFlowRig& f, bool questions = false)
{
    const int asked = int(f.asked.size());
    const int polls = f.count(AiFlowRig::kJob);
    questions ? f.state->_askAi() : f.state->_start();
    if (f.asked.size() != asked + 1)
        return false;
    f.answers.last().resolve(true);
    return waitUntil([&] { return !f.state->busy() && f.count(AiFlowRig::kJob) > polls; });
}

// Loads the home, has the service answer `path` as `fault` says and presses start,
// answering its dialog yes; what the fault holds back is the test's to wait for.
bool flowPressedInto(AiFlowRig& f, const char* path, const Fault& fault)
{
    if (!flowLoaded(f))
        return false;
    f.rig.service->faults().script(QString::fromLatin1(path), fault);
    f.state->_start();
    if (f.answers.size() != 1)
        return false;
    f.answers[0].resolve(true);
    return true;
}

// Polls the watched job until it ended and the refreshed home lists it ended; what the
// end started after the refresh (opening the answer) has run too.
bool flowToEnd(AiFlowRig& f)
{
    const qint64 id = *f.state->watchedJobId();
    for (int i = 0; i < 4 && f.state->polling(); ++i) {
        if (!f.nextPoll())
            return false;
    }
    const bool ended = waitUntil([&] {
        const std::optional<KvAiHome>& home = f.state->home();
        return !f.state->polling() && !f.state->watchedJob() && home && !home->saved.isEmpty()
            && home->saved.first().id == id
            && (home->saved.first().status == u"done" || home->saved.first().status == u"failed");
    });
    spinEvents();
    return ended;
}

// Loads the home, orders a job and polls it to its end.
bool flowAnswered(AiFlowRig& f)
{
    return flowLoaded(f) && flowOrder(f) && flowToEnd(f);
}

}  // namespace

class TestAiBoardScreenState : public QObject {
    Q_OBJECT
private slots:
    // One yes orders once, even when pressed twice; the job is polled to its end, the
    // saved list refreshed and its answer opened on the position before the worst move.
    void orderToAnswer()
    {
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QCOMPARE(s.message(), u"読み込んでいます…"_s);
        QCOMPARE(s.side(), u"B"_s);
        QVERIFY(flowLoaded(f));
        QCOMPARE(s.message(), QString());
        QCOMPARE(s.currentPosition(), 4);

        // The service holds the order a second, so the press's whole way can be seen.
        f.rig.service->faults().script(u"/api/ai/start"_s, Fault::late(1000));
        s._start();
        s._start();
        QCOMPARE(f.asked.size(), 1);
        QVERIFY(f.asked[0].startsWith(u"振り返り（おまかせ）を始めます。\nさっと（AI 3分・お代なし）\n3分ほどで読み終えます。"_s));
        QVERIFY(!s.busy());
        f.answers[0].resolve(true);
        QVERIFY(waitUntil([&] { return f.count(AiFlowRig::kStart) == 1; }));
        QVERIFY(s.busy());
        s._start();
        QCOMPARE(f.asked.size(), 1);
        f.rig.clock->advance(1000);
        QVERIFY(waitUntil([&] { return !s.busy(); }));
        QCOMPARE(f.count(AiFlowRig::kStart), 1);
        QCOMPARE(s.message(), kOrdered);
        QVERIFY(waitUntil([&] { return s.watchedJob().has_value(); }));
        QCOMPARE(s.watchedJob()->status, u"preparing"_s);
        QVERIFY(f.nextPoll());
        QVERIFY(waitUntil([&] { return s.watchedJob() && s.watchedJob()->status == u"running"; }));
        QCOMPARE(s.watchedJob()->leftSec, std::optional<qint64>(95));
        const int homes = f.count(AiFlowRig::kHome);
        QVERIFY(f.nextPoll());
        QVERIFY(waitUntil([&] { return s.openResultId().has_value(); }));
        QCOMPARE(s.message(), kDone);
        QVERIFY(!s.polling());
        QCOMPARE(f.count(AiFlowRig::kHome), homes + 1);
        QCOMPARE(s.home()->saved.first().status, u"done"_s);
        QCOMPARE(*s.openResultId(), s.home()->saved.first().id);
        QCOMPARE(s.tab(), 1);
        const KvAiResult* r = s._result();
        QVERIFY(r && !r->bad.isEmpty());
        QCOMPARE(s.currentPosition(), r->bad.first() - 1);
        // Even a four-move game lists no move as both worst and good.
        QVERIFY(!r->good.isEmpty());
        for (const int m : r->good)
            QVERIFY2(!r->bad.contains(m), qPrintable(QString::number(m)));
        // No poll runs once the job ended.
        const int polls = f.count(AiFlowRig::kJob);
        f.rig.clock->advance(10 * AiBoardScreenState::kPollMs);
        spinEvents();
        QCOMPARE(f.count(AiFlowRig::kJob), polls);
    }

    // やめる, a tap outside, and a dialog that never came order nothing.
    void declined_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("やめる") << "no";
        QTest::newRow("tap outside") << "outside";
    }
    void declined()
    {
        QFETCH(QString, how);
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowLoaded(f));
        s._start();
        QCOMPARE(f.asked.size(), 1);
        if (how == u"no")
            f.answers[0].resolve(false);
        else
            f.answers.removeFirst();  // the dialog closed without an answer
        spinEvents();
        QVERIFY(!s.busy());
        QVERIFY(!s.ordering());
        QCOMPARE(f.count(AiFlowRig::kStart), 0);
        // The next press asks again.
        s._start();
        QCOMPARE(f.asked.size(), 2);
    }

    // The member's mode decides whether the dialog speaks of taking the fee from the card.
    void confirmationFollowsTheFee_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("charged");
        QTest::newRow("free") << 1 << u"さっと（AI 3分・お代なし）"_s << false;
        QTest::newRow("paid") << 2 << u"じっくり（AI 20分・税込550円）"_s << true;
    }
    void confirmationFollowsTheFee()
    {
        QFETCH(int, mode);
        QFETCH(QString, line);
        QFETCH(bool, charged);
        AiFlowRig f;
        f.book().setMode(mode);
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowLoaded(f));
        s._start();
        QCOMPARE(f.asked.size(), 1);
        QVERIFY(f.asked[0].startsWith(u"振り返り（おまかせ）を始めます。\n"_s + line + u'\n'));
        QCOMPARE(f.asked[0].contains(u"ご登録のカードからお代を頂戴します"_s), charged);
        QVERIFY(f.asked[0].endsWith(u"何度見てもお代はいただきません。"_s));
    }

    // Without a home, or without a mode, nothing is asked.
    void noModeNoDialog()
    {
        AiFlowRig f;
        f.rig.service->faults().script(u"/api/ai/home"_s, Fault::answerWith(200, R"({"ok":true,"enabled":true})"));
        AiBoardScreenState& s = f.open(f.args());
        s._start();
        QCOMPARE(f.asked.size(), 0);
        QVERIFY(flowLoaded(f));
        s._start();
        spinEvents();
        QCOMPARE(f.asked.size(), 0);
        QVERIFY(!s.ordering());
    }

    // The types' bodies go out as chosen; the service's checks pass.
    void orderTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("modeLine");
        QTest::newRow("B, free") << "B" << R"({"info_id":%1,"type":"B","side":"W","turns":[1,3]})" << 1
                                 << u"さっと（AI 3分・お代なし）"_s;
        QTest::newRow("C, paid") << "C" << R"({"info_id":%1,"type":"C","side":"W","stage":3})" << 2
                                 << u"じっくり（AI 20分・税込550円）"_s;
    }
    void orderTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, body);
        QFETCH(int, mode);
        QFETCH(QString, modeLine);
        AiFlowRig f;
        f.book().setMode(mode);
        AiBoardArgs a = f.args();
        a.whiteView = true;
        AiBoardScreenState& s = f.open(a);
        QCOMPARE(s.side(), u"W"_s);
        QVERIFY(flowLoaded(f));
        s.setJobType(type);
        s.setTurns({1, 3});
        s.setStage(3);
        QVERIFY(flowOrder(f));
        QVERIFY(f.asked.last().startsWith((type == u"B" ? u"お尋ね（自分で選ぶ）を始めます。\n"_s : u"段階しぼりを始めます。\n"_s)
                                          + modeLine));
        QCOMPARE(f.rig.service->faults().last(u"/api/ai/start"_s)->body, body.arg(s.home()->infoId).toUtf8());
        QCOMPARE(s.message(), kOrdered);
    }

    // Where the board starts, and what the message line says after the load.
    void loading_data()
    {
        QTest::addColumn<int>("startMove");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("message");
        QTest::newRow("the last position") << -1 << true << 4 << 4 << QString();
        QTest::newRow("beyond the game, cut at the home's game") << 200 << true << 200 << 4 << QString();
        QTest::newRow("a position kept") << 2 << true << 2 << 2 << QString();
        QTest::newRow("not enabled: the notice") << 1 << false << 1 << 1 << u"カードのご登録をお願いします。"_s;
    }
    void loading()
    {
        QFETCH(int, startMove);
        QFETCH(bool, enabled);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, message);
        AiFlowRig f;
        f.book().setEnabled(enabled);
        f.book().setNotice(u"カードのご登録をお願いします。"_s);
        AiBoardScreenState& s = f.open(f.args(startMove));
        QCOMPARE(s.currentPosition(), before);
        QVERIFY(flowLoaded(f));
        QCOMPARE(s.currentPosition(), after);
        QCOMPARE(s.message(), message);
    }

    void loadFailure()
    {
        AiFlowRig f;
        f.rig.service->faults().script(u"/api/ai/home"_s,
                                       Fault::answerWith(503, R"({"ok":false,"error":"ただいま混み合っています。"})"));
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(waitUntil([&] { return s.message() == u"ただいま混み合っています。"_s; }));
        QVERIFY(!s.home());
    }

    // Saved jobs, newest first: a running B, a done Q, a done A. The running job is
    // watched and the answer of the second done job (the first not a Q) opened.
    void startUpWatchesAndOpens()
    {
        AiFlowRig f;
        AiBoardScreenState& first = f.open(f.args());
        QVERIFY(flowAnswered(f));
        const qint64 answerA = *first.openResultId();
        first.addQuestion(KvAiQDraft{2, -1, 0, QPoint(9, 9)});
        QVERIFY(flowOrder(f, true));
        QVERIFY(first.questionDrafts().isEmpty());
        QVERIFY(flowToEnd(f));
        QCOMPARE(first.tab(), 3);
        QCOMPARE(first.selectedQuestion(), 0);
        QCOMPARE(first.currentPosition(), 2);
        first.setJobType(u"B"_s);
        first.setTurns({1});
        QVERIFY(flowOrder(f));
        first.close();

        const int polls = f.count(AiFlowRig::kJob);
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowLoaded(f));
        QCOMPARE(s.home()->saved.size(), 3);
        QCOMPARE(s.home()->saved[1].type, u"Q"_s);
        QVERIFY(waitUntil([&] { return s.watchedJob() && s.openResultId(); }));
        QCOMPARE(*s.watchedJobId(), s.home()->saved[0].id);
        QCOMPARE(*s.openResultId(), answerA);
        QCOMPARE(s.tab(), 1);
        QVERIFY(f.count(AiFlowRig::kJob) >= polls + 2);  // the poll and the answer's fetch
    }

    // A job that ends while questions are drafted is not opened: the drafts stay, the
    // saved list is refreshed. Opening another answer empties them; the same one keeps them.
    void draftsHoldTheAnswer()
    {
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowAnswered(f));
        const qint64 first = *s.openResultId();
        s.addQuestion(KvAiQDraft{1, -1, 0, QPoint(5, 5)});
        QVERIFY(flowOrder(f));
        const qint64 second = *s.watchedJobId();
        const int homes = f.count(AiFlowRig::kHome);
        QVERIFY(flowToEnd(f));
        QVERIFY(waitUntil([&] { return f.count(AiFlowRig::kHome) == homes + 1; }));
        spinEvents();
        QCOMPARE(*s.openResultId(), first);
        QCOMPARE(s.questionDrafts().size(), 1);
        QVERIFY(s.results().contains(second));
        AWAIT_VALUE(same, s._openResult(first));
        QVERIFY(same);
        QCOMPARE(s.questionDrafts().size(), 1);
        AWAIT_VALUE(other, s._openResult(second));
        QVERIFY(other);
        QCOMPARE(*s.openResultId(), second);
        QVERIFY(s.questionDrafts().isEmpty());
    }

    // A job the service reports failed: its reason, else the no-charge text.
    void failed_data()
    {
        QTest::addColumn<QString>("error");  // null: none sent
        QTest::addColumn<QString>("message");
        QTest::newRow("with a reason") << u"AIが混み合っていました。"_s << u"AIが混み合っていました。"_s;
        QTest::newRow("without") << QString() << u"読めませんでした（お代はいただきません）"_s;
    }
    void failed()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowLoaded(f));
        f.book().failNext({error.isNull() ? std::nullopt : std::optional(error)});
        QVERIFY(flowOrder(f));
        const int homes = f.count(AiFlowRig::kHome);
        QVERIFY(flowToEnd(f));
        QCOMPARE(s.message(), message);
        QVERIFY(waitUntil([&] { return f.count(AiFlowRig::kHome) == homes + 1; }));
        QVERIFY(!s.openResultId());
    }

    // A 4xx poll ends the watch with its error; no reply, 0 and 5xx keep it. A reply of
    // more than an answer for the game can mean ends it too, told as what it is: asked
    // again, it would come again.
    void pollFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");  // empty: the watch goes on
        const QByteArray refused = R"({"ok":false,"error":"見つかりません。"})";
        QTest::newRow("404 ends") << 404 << refused << u"見つかりません。"_s;
        QTest::newRow("400 ends") << 400 << refused << u"見つかりません。"_s;
        QTest::newRow("503 keeps") << 503 << refused << QString();
        QTest::newRow("200 with ok false keeps") << 200 << refused << QString();
        QTest::newRow("no JSON keeps") << 200 << QByteArray("<html>") << QString();
        // Twenty candidates of twenty moves at forty positions, for a game of four moves.
        QTest::newRow("beyond its game ends")
            << 200 << aiJobAnswer(40, 20, 20) << u"AIの答えが、この対局の答えとしては大きすぎるため、読み込めませんでした。"_s;
    }
    void pollFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const bool ends = !message.isEmpty();
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowLoaded(f));
        QVERIFY(flowOrder(f));
        spinEvents();
        f.rig.service->faults().script(u"/api/ai/job"_s, Fault::answerWith(status, body));
        QVERIFY(f.nextPoll());
        QVERIFY(waitUntil([&] { return s.jobsInFlight().isEmpty(); }));
        QCOMPARE(s.polling(), !ends);
        QCOMPARE(s.watchedJob().has_value(), !ends);
        if (ends)
            QCOMPARE(s.message(), message);
        else
            QVERIFY(f.nextPoll());
    }

    // A slow poll is not overlapped by the timer's next ticks.
    void slowPoll()
    {
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowPressedInto(f, AiFlowRig::kJob, Fault::late(5000)));
        QVERIFY(waitUntil([&] { return f.count(AiFlowRig::kJob) == 1; }));
        f.rig.clock->advance(AiBoardScreenState::kPollMs);
        f.rig.clock->advance(AiBoardScreenState::kPollMs);
        spinEvents();
        QCOMPARE(f.count(AiFlowRig::kJob), 1);
        f.rig.clock->advance(1000);  // the slow answer comes
        QVERIFY(waitUntil([&] { return s.watchedJob().has_value() && s.jobsInFlight().isEmpty(); }));
        f.rig.clock->advance(1000);
        QVERIFY(waitUntil([&] { return f.count(AiFlowRig::kJob) == 2; }));
    }

    // A poll answer for a job no longer watched is dropped.
    void staleAnswerDropped()
    {
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowPressedInto(f, AiFlowRig::kJob, Fault::late(5000)));
        QVERIFY(waitUntil([&] { return f.count(AiFlowRig::kJob) == 1; }));
        const qint64 older = *s.watchedJobId();
        s.setJobType(u"C"_s);
        QVERIFY(flowOrder(f));
        const qint64 newer = *s.watchedJobId();
        QVERIFY(newer != older);
        QVERIFY(waitUntil([&] { return s.watchedJob().has_value(); }));
        QCOMPARE(s.watchedJob()->id, newer);
        QVERIFY(s.jobsInFlight().contains(older));
        f.rig.clock->advance(5000);  // the older job's late answer comes
        QVERIFY(waitUntil([&] { return !s.jobsInFlight().contains(older); }));
        spinEvents();
        QCOMPARE(*s.watchedJobId(), newer);
        QCOMPARE(s.watchedJob()->id, newer);
    }

    // Closing during an order: the order completes at the service, the state is left as it was.
    void closedDuringOrder()
    {
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowPressedInto(f, AiFlowRig::kStart, Fault::late(1000)));
        QVERIFY(waitUntil([&] { return f.count(AiFlowRig::kStart) == 1; }));
        s.close();
        f.rig.clock->advance(1000);
        QVERIFY(waitUntil([&] { return f.book().job(1) != nullptr; }));
        spinEvents();
        QVERIFY(s.busy());
        QVERIFY(!s.watchedJobId());
        QCOMPARE(f.count(AiFlowRig::kJob), 0);
    }

    // A refused order shows the service's error and watches nothing.
    void refusedOrder()
    {
        AiFlowRig f;
        AiBoardScreenState& s = f.open(f.args());
        QVERIFY(flowPressedInto(f, AiFlowRig::kStart,
                                Fault::answerWith(402, R"({"ok":false,"error":"カードをご登録ください。"})")));
        QVERIFY(waitUntil([&] { return s.message() == u"カードをご登録ください。"_s; }));
        QVERIFY(!s.busy());
        QVERIFY(!s.watchedJobId());
        QVERIFY(!s.ordering());
    }
};

KORVANE_TEST(TestAiBoardScreenState)
#include "test_ai_board_screen_state.moc"
