/*
 * Drives the AI tabs and the answer blocks as a member would, by clicking their buttons, with a
 * real screen state working against the local service. TabHost owns the flow rig and a window with
 * both widgets; a change of state calls back into it and both are rebuilt, so the tests look
 * controls up again by text instead of keeping pointers. Orders run through a confirmation that
 * the test answers itself, then through polls that the test triggers one at a time. Loading,
 * opening an answer and refreshing the saved list finish later, which is why those steps are
 * followed by waitUntil.
 */
#include "localservice/local_service.h"
#include "support/test_registry.h"
#include "ui/ai/ai_answer_blocks.h"
#include "ui/ai/ai_board_screen_state.h"
#include "ui/ai/ai_board_tabs.h"
#include "util/ai/ai_logic_320.h"
#include "util/json/json.h"

#include "ai_flow_rig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// Named, as the type of the test's locals.
namespace ai_tabs_test {

// The tab body and the answer blocks hosted on their own, driving a real flow against the
// local service: every change of the state rebuilds both, as the page does.
class TabHost {
public:
    TabHost()
    {
        // The first hook redraws the widgets. The second stands in for the confirmation dialog: it
        // records the text and hands back an unanswered promise, so a test can look at the screen
        // between press and answer. Both lists grow together, so answers[i] belongs to asked[i].
        f.state = std::make_unique<AiBoardScreenState>(
            f.args(), AiBoardHooks{[this] { rebuild(); }, [this](const QString& text) {
                                       f.asked << text;
                                       Promise<bool> answer;
                                       f.answers << answer;
                                       return answer.pending();
                                   }});
        // A real size and a shown window give the layout a geometry, which the mouse clicks and
        // the graph's width depend on.
        window.resize(370, 900);
        auto* column = new QVBoxLayout(&window);
        blocks = new AiAnswerBlocks(*f.state);
        tabs = new AiBoardTabs(*f.state);
        column->addWidget(blocks);
        column->addWidget(tabs);
        window.show();
    }

    AiBoardScreenState& s() { return *f.state; }

    bool loaded()
    {
        // Without start() the home has not been asked for, which is the condition beforeTheHome
        // relies on by not calling this method.
        f.state->start();
        return waitUntil([&] { return f.state->home().has_value(); });
    }

    void rebuild()
    {
        // The state exists before the widgets and may ask for a redraw while they are still being
        // built. The constructor sets tabs last, so a non-null tabs means that blocks is set too.
        if (!tabs)
            return;
        tabs->rebuild();
        blocks->rebuild();
    }

    // The shown control with this text (the old bodies wait for their deletion, hidden).
    QAbstractButton* button(const QString& text)
    {
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisibleTo(&window))
                return b;
        return nullptr;
    }
    QAbstractButton* buttonStarting(const QString& text)
    {
        // Serves labels with a changing tail, such as "AI質問（お代なし）", where an exact match would tie
        // the caller to the price text.
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            if (b->text().startsWith(text) && b->isVisibleTo(&window))
                return b;
        return nullptr;
    }
    QStringList texts()
    {
        // Labels come first and buttons after them, whatever their place on the screen, and the
        // tests index into this order. Only the tab body is searched, so texts of the answer
        // blocks do not appear here.
        QStringList out;
        for (QLabel* l : tabs->findChildren<QLabel*>())
            if (l->isVisibleTo(&window))
                out << l->text();
        for (QAbstractButton* b : tabs->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(&window))
                out << b->text();
        return out;
    }
    bool shows(const QString& text) { return texts().contains(text); }
    bool tap(const QString& text)
    {
        // True means only that an enabled button was found and clicked, not that the click had an
        // effect. Callers check the resulting state themselves.
        QAbstractButton* b = button(text);
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }

    // Presses an ordering button on its tab, answers its dialog yes and polls the job until
    // the saved list has it done.
    bool ordered(const QString& label)
    {
        // Questions are ordered on tab 3 and the other jobs on tab 0. The button exists only in
        // its own tab's body, so the tab has to be set before the lookup.
        f.state->setTab(label == u"AI質問" ? 3 : 0);
        // The count is taken before the click because a test may order several times: the press
        // must add exactly one confirmation to whatever was asked earlier.
        const qsizetype asked = f.asked.size();
        QAbstractButton* b = buttonStarting(label);
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        if (f.asked.size() != asked + 1)
            return false;
        f.answers.last().resolve(true);
        // The job has an id to watch only after the order went through. Waiting for polling to
        // begin makes the dereference of watchedJobId() below valid.
        if (!waitUntil([&] { return f.state->polling() && !f.state->busy(); }))
            return false;
        const qint64 id = *f.state->watchedJobId();
        // Six polls are the upper bound. The loop stops as soon as the state stops polling, and a
        // job still running after the sixth makes the final wait fail instead of looping on.
        for (int i = 0; i < 6 && f.state->polling(); ++i)
            if (!f.nextPoll())
                return false;
        // The end of polling is not enough, since the saved list is fetched separately. The newest
        // entry must be this very job and be done, so an older finished job cannot satisfy the
        // wait.
        return waitUntil([&] {
            const std::optional<KvAiHome>& home = f.state->home();
            return !f.state->polling() && home && !home->saved.isEmpty() && home->saved.first().id == id
                && home->saved.first().status == u"done";
        });
    }

    // Declared before the window on purpose: members are destroyed in reverse order, so the
    // widgets built on *f.state go away before the state does.
    AiFlowRig f;
    QWidget window;
    // Both widgets belong to the window, which becomes their parent through its layout, so they
    // are not deleted here.
    AiAnswerBlocks* blocks = nullptr;
    AiBoardTabs* tabs = nullptr;
};

inline const QString kTabsNoAnswer = u"左の［控え］から答えを選ぶか、［始める］でAIに頼んでください。"_s;

}  // namespace ai_tabs_test

using ai_tabs_test::kTabsNoAnswer;
using ai_tabs_test::TabHost;

class TestAiBoardTabs : public QObject {
    Q_OBJECT
private slots:
    // Before the home: the start and saved tabs show the message, the others the grey line;
    // a tab's body changes only the tab.
    void beforeTheHome_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << u"読み込んでいます…"_s;
        QTest::newRow("list") << 1 << kTabsNoAnswer;
        QTest::newRow("candidates") << 2 << kTabsNoAnswer;
        QTest::newRow("questions") << 3 << kTabsNoAnswer;
        QTest::newRow("saved") << 4 << u"読み込んでいます…"_s;
    }
    void beforeTheHome()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);
        // loaded() is left out, so the home has not been requested and each tab shows its waiting
        // text.
        TabHost h;
        h.s().setTab(tab);
        // Comparing the whole list, not just searching it, also proves that no other label or
        // button is visible yet.
        QCOMPARE(h.texts(), QStringList{text});
        QCOMPARE(h.s().currentPosition(), 0);
        QCOMPARE(h.s().jobType(), u"A"_s);
    }

    // Type B: positions chosen by the board's position, in order, one removed, then the
    // order is confirmed and polled until its answer opens on the list tab.
    void positionsToAnswer()
    {
        TabHost h;
        QVERIFY(h.loaded());
        QVERIFY(h.tap(u"お尋ね（自分で選ぶ）"_s));
        QCOMPARE(h.s().jobType(), u"B"_s);
        QVERIFY(h.shows(u"（まだ選んでおりません）"_s));
        // Type B needs at least one chosen position, so the order stays disabled until the loop
        // below has added some.
        QVERIFY(!h.button(u"AIで検討する"_s)->isEnabled());
        // At the last position there is no next move to ask about.
        QCOMPARE(h.s().currentPosition(), 4);
        QVERIFY(!h.button(u"この局面を選ぶ"_s)->isEnabled());
        // The positions are pressed out of order and 1 is pressed twice. The expected {1, 2, 3}
        // shows that the state sorts them and drops the repeat.
        for (const int t : {3, 1, 2, 1}) {
            h.s()._go(t);
            QVERIFY(h.tap(u"この局面を選ぶ"_s));
        }
        QCOMPARE(h.s().turns(), (QList<int>{1, 2, 3}));
        QVERIFY(h.shows(u"選んだ局面（3／5）"_s));
        // A position counts the moves already played, so position 1 is described by the move to
        // come: the 2nd move, White's turn. Pressing that line therefore leads to position 1.
        QVERIFY(h.shows(u"2手目の局面（白の番）"_s));
        QVERIFY(h.shows(u"3手目の局面（黒の番）"_s));
        QVERIFY(h.tap(u"2手目の局面（白の番）"_s));
        QCOMPARE(h.s().currentPosition(), 1);
        // The second "外す" is 3手目's.
        QList<QAbstractButton*> removes;
        // button() returns only the first match, and all three rows carry the same text, so the
        // visible ones are collected here to reach the middle one.
        for (QAbstractButton* b : h.window.findChildren<QAbstractButton*>())
            if (b->text() == u"外す"_s && b->isVisibleTo(&h.window))
                removes << b;
        QCOMPARE(removes.size(), 3);
        QTest::mouseClick(removes[1], Qt::LeftButton);
        QCOMPARE(h.s().turns(), (QList<int>{1, 3}));
        QVERIFY(h.tap(u"白"_s));
        QCOMPARE(h.s().side(), u"W"_s);
        QVERIFY(h.shows(u"3分ほどで読み終えます。"_s));

        QVERIFY(h.ordered(u"AIで検討する"_s));
        QCOMPARE(h.f.asked.size(), 1);
        QVERIFY(h.f.asked[0].startsWith(u"お尋ね（自分で選ぶ）を始めます。"_s));
        // The answer is fetched after the job is done, so its opening is waited for separately.
        QVERIFY(waitUntil([&] { return h.s().openResultId().has_value(); }));
        QCOMPARE(h.s().tab(), 1);
        QVERIFY(h.shows(u"悪手（損の大きい手）"_s));
        QVERIFY(h.shows(u"良着（AIの1番手と同じ手）"_s));
        // The order is read back from the service's own record, which shows that the removed
        // position 2 was not sent, beyond having vanished from the screen.
        const Json* order = h.f.book().job(*h.s().openResultId());
        QVERIFY(order);
        QCOMPARE(kvjson::dump((*order)["order"]["turns"]), std::string("[1,3]"));
    }

    // From press to answer the start button stays disabled, as it does while a job runs.
    void startDisabledFromPressToAnswer()
    {
        TabHost h;
        QVERIFY(h.loaded());
        QVERIFY(h.button(u"AIで検討する"_s)->isEnabled());
        QTest::mouseClick(h.button(u"AIで検討する"_s), Qt::LeftButton);
        QCOMPARE(h.f.asked.size(), 1);
        // The redraw makes the next check look at a newly built button, so the disabled state must
        // come from the screen state and not from the button that was clicked.
        h.rebuild();
        QVERIFY(!h.button(u"AIで検討する"_s)->isEnabled());
        h.f.answers[0].resolve(true);
        QVERIFY(waitUntil([&] { return h.s().polling(); }));
        // Drawn by the state's own repaints, before the first poll's answer.
        QVERIFY(h.s().jobsInFlight().contains(*h.s().watchedJobId()));
        QVERIFY(!h.button(u"AIで検討する"_s)->isEnabled());
    }

    // Stages: an empty one cannot be chosen and a chosen empty one cannot be ordered.
    void stages()
    {
        TabHost h;
        // The stages must be in the book before the home is loaded, because the tab takes them
        // from there. Only two are given: an empty one and moves 1 to 4. The third stays without a
        // range.
        h.f.book().setStages(h.f.gameId, u"net"_s, Json::array({Json::array({1, 0}), Json::array({1, 4})}));
        QVERIFY(h.loaded());
        QVERIFY(h.tap(u"段階しぼり"_s));
        QVERIFY(h.shows(u"序盤（手がございません）"_s));
        QVERIFY(h.shows(u"中盤（1〜4手）"_s));
        QVERIFY(h.shows(u"終盤"_s));
        // Type C starts on stage 1, which is empty here, so choosing the type alone does not open
        // the order.
        QVERIFY(!h.button(u"AIで検討する"_s)->isEnabled());
        QVERIFY(h.tap(u"序盤（手がございません）"_s));  // no action
        QCOMPARE(h.s().stage(), 1);
        QVERIFY(h.tap(u"終盤"_s));
        QCOMPARE(h.s().stage(), 3);
        QVERIFY(h.button(u"AIで検討する"_s)->isEnabled());
        QVERIFY(h.tap(u"中盤（1〜4手）"_s));
        // The chosen chip is recognised by its dark background, and its neighbour is checked as
        // well so that two chips cannot both look chosen.
        QVERIFY(h.button(u"中盤（1〜4手）"_s)->styleSheet().contains(u"background: #1C1C1C"_s));
        QVERIFY(!h.button(u"終盤"_s)->styleSheet().contains(u"background: #1C1C1C"_s));
        QVERIFY(h.button(u"AIで検討する"_s)->isEnabled());
    }

    // A worst move leads to its position on the candidate tab; a candidate shows its line.
    void worstMoveLeadsToCandidates()
    {
        TabHost h;
        QVERIFY(h.loaded());
        QVERIFY(h.ordered(u"AIで検討する"_s));
        QVERIFY(waitUntil([&] { return h.s().openResultId().has_value(); }));
        const KvAiResult& r = *h.s()._result();
        QCOMPARE(h.s().tab(), 1);
        // Move numbers count from 1, the loss lists from 0, and the position before move m is m -
        // 1. For m = 3 the loss is at index 2 and the board goes to position 2.
        const int m = r.bad.first();
        // The list shows a loss as a negative figure, hence the minus signs. The candidate tab
        // shows the same amounts as a gain, without them.
        const QString row = u"▼ %1手目　"_s.arg(m) + ai_logic_320::kvAiPctDiff(-*r.lossWr[m - 1]) + u"・"_s
            + ai_logic_320::kvAiMoku(-*r.lossLead[m - 1]);
        QVERIFY2(h.shows(row), qPrintable(h.texts().join(u'|')));
        // A good move goes to its position and stays on the list.
        const int g = r.goodPos.first().m;
        QVERIFY(h.tap(u"● %1手目　2番目の手より "_s.arg(g) + ai_logic_320::kvAiMoku(r.goodPos.first().gap)));
        QCOMPARE(h.s().currentPosition(), g - 1);
        QCOMPARE(h.s().tab(), 1);
        QVERIFY(h.tap(row));
        QCOMPARE(h.s().currentPosition(), m - 1);
        QCOMPARE(h.s().tab(), 2);
        const KvAiPos& pos = *r.posAt(m - 1);
        QVERIFY(h.texts().first().startsWith(u"%1手目・実戦（"_s.arg(m)));
        // texts() puts labels before buttons, so with the heading at index 0 the first candidate's
        // button is at index 1.
        const QString first = h.texts()[1];
        QVERIFY(first.startsWith(u"1．勝率 "_s));
        // The first candidate makes up what the list said the move lost.
        QVERIFY2(first.endsWith(u"実戦より "_s + ai_logic_320::kvAiPctDiff(*r.lossWr[m - 1]) + u"・"_s
                                + ai_logic_320::kvAiMoku(*r.lossLead[m - 1])),
                 qPrintable(first));
        QVERIFY(h.tap(first));
        QCOMPARE(h.s().selectedCandidate(), 0);
        // Choosing a candidate opens its line at the last move, so the step and the length shown
        // are both the line's size.
        QVERIFY(h.shows(u"変化図（%1／%1手）"_s.arg(pos.cands[0].pv.size())));
        QVERIFY(h.button(first)->property("selected").toBool());
        // A position the answer did not read.
        h.s()._go(m == 1 ? 2 : 0);
        if (!r.posAt(h.s().currentPosition()))
            QVERIFY(h.shows(u"この局面は、AIが深く読んでおりません（一覧の手を押すか、［始める］の型Ｂで選んでください）。"_s));
    }

    // Questions: drafts by the home's limit, ordered with AI質問, the answer on the question
    // tab, and one answer shown on the candidate tab with its replies.
    void questionsToAnswer()
    {
        TabHost h;
        QVERIFY(h.loaded());
        QVERIFY(h.ordered(u"AIで検討する"_s));
        QVERIFY(waitUntil([&] { return h.s().openResultId().has_value(); }));
        h.s().setTab(3);
        QVERIFY(h.shows(u"（まだございません）"_s));
        QVERIFY(h.shows(u"質問の下書き（0／5）"_s));
        QVERIFY(!h.buttonStarting(u"AI質問"_s)->isEnabled());
        QVERIFY(!h.button(u"？で質問にする"_s)->isEnabled());
        for (int t = 0; t < 5; ++t)
            h.s().addQuestion(KvAiQDraft{t % 4, t < 4 ? -1 : 0, 0, QPoint(9, 9 + t)});
        QCOMPARE(h.s().questionDrafts().size(), 5);
        // The sixth draft is refused with a message, and the five already there stay.
        h.s().addQuestion(KvAiQDraft{3, 1, 0, QPoint(1, 1)});
        QCOMPARE(h.s().message(), u"質問は、1回に5問まででございます。"_s);
        QVERIFY(h.shows(u"質問の下書き（5／5）"_s));
        QVERIFY(h.shows(u"？ 1手目の局面で"_s));
        QVERIFY(h.shows(u"？ 1手目の推奨図1の1手目に"_s));
        // The first "外す" belongs to the oldest draft, position 0, so the list now begins with
        // position 1.
        QVERIFY(h.tap(u"外す"_s));
        QCOMPARE(h.s().questionDrafts().size(), 4);
        QCOMPARE(h.s().questionDrafts().first().t, 1);
        QVERIFY(h.buttonStarting(u"AI質問"_s)->text() == u"AI質問（お代なし）"_s);

        QVERIFY(h.ordered(u"AI質問"_s));
        // The earlier type "A" answer is still open, so a check that some answer is open would
        // pass too early. The type has to be "Q".
        QVERIFY(waitUntil([&] { return h.s()._result() && h.s()._result()->type == u"Q"; }));
        QCOMPARE(h.s().tab(), 3);
        QVERIFY(h.shows(u"AI質問の答え"_s));
        // After the removal the questions stand at positions 1, 2, 3 and 0. Index 1 is therefore
        // position 2, written as the 3rd move.
        const KvAiQAnswer& asked = h.s()._result()->questions[1];
        const QString second = u"？ 3手目の局面で　"_s + ai_logic_320::kvAiVsActual(asked.dWr, asked.dLead);
        QVERIFY2(h.shows(second), qPrintable(h.texts().join(u'|')));
        QVERIFY(h.tap(second));
        QCOMPARE(h.s().tab(), 2);
        QCOMPARE(h.s().selectedQuestion(), 1);
        QCOMPARE(h.s().currentPosition(), 2);
        const QStringList shown = h.texts();
        QCOMPARE(shown[0], u"3手目の局面で 黒の「？」"_s);
        QVERIFY(shown[1].startsWith(u"黒から見て：勝率 "_s));
        QCOMPARE(shown[2], u"AIの応手（白の番・白から見て）"_s);
        // Three labels come first: the heading, the result and the title of the replies. The
        // replies' buttons follow, so index 4 is the second reply.
        QVERIFY(shown[4].startsWith(u"2．勝率 "_s));
        QVERIFY(h.tap(shown[4]));
        QCOMPARE(h.s().selectedReply(), 1);
        QVERIFY(h.shows(u"変化図（%1／%1手）"_s.arg(h.s()._qAnswer()->reply[1].pv.size())));
    }

    // Saved jobs: each charge's label, the open answer light blue, a running job inert.
    void savedRows()
    {
        TabHost h;
        QVERIFY(h.loaded());
        for (const QString& charge : {u"charged"_s, u"pending"_s, u"failed"_s, u"free"_s}) {
            // The charge applies to the next job, so it is set before each order. Four finished
            // jobs result, one for each charge value.
            h.f.book().chargeNext(charge);
            QVERIFY(h.ordered(u"AIで検討する"_s));
        }
        QVERIFY(waitUntil([&] { return h.s().openResultId().has_value(); }));
        // One more, left running.
        h.s().setTab(0);
        // This job is started by hand because ordered() would poll it to its end. One poll brings
        // it to running, and it is then left there.
        QTest::mouseClick(h.button(u"AIで検討する"_s), Qt::LeftButton);
        h.f.answers.last().resolve(true);
        QVERIFY(waitUntil([&] { return h.s().polling(); }));
        QVERIFY(h.f.nextPoll());
        QVERIFY(waitUntil([&] { return h.s().watchedJob() && h.s().watchedJob()->status == u"running"; }));
        // The poll updates the watched job, so the saved list is fetched again to have the running
        // job as its first row.
        h.s()._refreshSaved();
        QVERIFY(waitUntil([&] { return h.s().home()->saved.first().status == u"running"; }));
        h.s().setTab(4);
        QStringList rows = h.texts();
        // The newest job is on top, so the rows run against the order of the loop: running, free,
        // failed, pending, charged. The free one has no charge note.
        QCOMPARE(rows.size(), 5);
        QVERIFY2(rows[0].endsWith(u"AIが読んでいます（残り 1:35）"_s), qPrintable(rows[0]));
        QVERIFY(rows[1].endsWith(u"読み終えました"_s));
        QVERIFY(rows[2].endsWith(u"読み終えました（お代 頂戴できず）"_s));
        QVERIFY(rows[3].endsWith(u"読み終えました（お代 確かめ中）"_s));
        QVERIFY(rows[4].endsWith(u"読み終えました（お代 頂戴済み）"_s));
        // Copied, not referenced, because the home may be replaced while the answer is being
        // opened, and the id is still needed afterwards.
        const KvAiJobBrief first = h.s().home()->saved[4];
        QVERIFY(rows[4].startsWith(first.createdAt + u"　"_s + first.typeName + u"・"_s + first.modeName + u"　"_s));
        // The newest done job is open.
        QVERIFY(h.button(rows[1])->property("selected").toBool());
        // Clicked directly because tap() refuses a disabled button. The row has to be inert
        // whether it is disabled or merely ignores the press, so the open answer must still be
        // saved[1].
        QTest::mouseClick(h.button(rows[0]), Qt::LeftButton);
        QCOMPARE(*h.s().openResultId(), h.s().home()->saved[1].id);
        QVERIFY(h.tap(rows[4]));
        QVERIFY(waitUntil([&] { return h.s().openResultId() == first.id; }));
        QCOMPARE(h.s().tab(), 1);
    }

    // The graph: a tap goes to the position under it; the averages only for type "A".
    void graphAndAverages()
    {
        TabHost h;
        QVERIFY(h.loaded());
        QVERIFY(!h.blocks->graphArea());
        QVERIFY(!h.blocks->findChild<QWidget*>(u"ai_avg_table"_s));
        QVERIFY(h.ordered(u"AIで検討する"_s));
        QVERIFY(waitUntil([&] { return h.s().openResultId().has_value(); }));
        QWidget* area = h.blocks->graphArea();
        QVERIFY(area);
        QCOMPARE(area->height(), 96);
        QVERIFY(h.blocks->findChild<QWidget*>(u"ai_avg_table"_s)->isVisibleTo(&h.window));
        // The width is spread evenly over positions 0 to 4 of the four-move game: the left edge
        // gives 0, the last pixel 4, and half the width 2.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(0, 40));
        QCOMPARE(h.s().currentPosition(), 0);
        // The area is looked up again for each click, since the tap before it may have rebuilt the
        // blocks and left the old pointer stale.
        QTest::mouseClick(h.blocks->graphArea(), Qt::LeftButton, {}, QPoint(h.blocks->graphArea()->width() - 1, 40));
        QCOMPARE(h.s().currentPosition(), 4);
        QTest::mouseClick(h.blocks->graphArea(), Qt::LeftButton, {}, QPoint(h.blocks->graphArea()->width() / 2, 40));
        QCOMPARE(h.s().currentPosition(), 2);

        h.s().setJobType(u"B"_s);
        h.s().setTurns({1});
        QVERIFY(h.ordered(u"AIで検討する"_s));
        // The type "A" answer remains open while this job runs, so the wait is for the type and
        // not for just any answer.
        QVERIFY(waitUntil([&] { return h.s()._result() && h.s()._result()->type == u"B"; }));
        QVERIFY(h.blocks->graphArea());
        // The table may be gone or merely hidden, as an old body can still be waiting for its
        // deletion. Both count as not shown.
        QVERIFY(!h.blocks->findChild<QWidget*>(u"ai_avg_table"_s)
                || !h.blocks->findChild<QWidget*>(u"ai_avg_table"_s)->isVisibleTo(&h.window));
    }

    void averageTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // 2.25 is exact in binary and therefore a true tie. It has to become 2.3, where rounding
        // half to even would print 2.2.
        QTest::newRow("up at the half") << u"2.25"_s << u"2.3目"_s;
        QTest::newRow("1.96") << u"1.96"_s << u"2.0目"_s;
        QTest::newRow("zero") << u"0"_s << u"0.0目"_s;
        QTest::newRow("none") << u"none"_s << u"－"_s;
    }
    void averageTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        // The column holds text, so the word "none" stands for the missing value and anything else
        // is read as a number.
        QCOMPARE(AiAnswerBlocks::avgText(value == u"none" ? std::nullopt : std::optional(value.toDouble())), text);
    }
};

KORVANE_TEST(TestAiBoardTabs)
#include "test_ai_board_tabs.moc"
