/*
 * Runs the order flow on AiBoardStandIn, pushed onto a KvNavigator and served by AiFlowRig, from
 * the first load until the page is popped. For each dialog answer it counts the start requests
 * that reached the service. The accepted order goes on to the status, the message and the end of
 * polling.
 */
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/ai/ai_board_stand_in.h"
#include "ui/frame/kv_navigator.h"

#include "ai_flow_rig.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The page that stands for the AI board runs the flow: the home's load, the message
// line, the watched job's status, the dialog "AI検討", and the stop when it leaves.
class TestAiBoardStandIn : public QObject {
    Q_OBJECT
private slots:
    void runsTheFlow_data()
    {
        QTest::addColumn<QString>("answer");  // the button pressed, or "outside"
        QTest::addColumn<int>("orders");
        QTest::newRow("始める") << u"始める"_s << 1;
        QTest::newRow("やめる") << u"やめる"_s << 0;
        QTest::newRow("a tap outside") << u"outside"_s << 0;
    }
    // Qt Test calls this once for each row of runsTheFlow_data; rig, navigator and page are made
    // anew each time, so no row sees another's requests.
    void runsTheFlow()
    {
        QFETCH(QString, answer);
        QFETCH(int, orders);
        AiFlowRig f;
        KvNavigator navigator;
        navigator.resize(480, 760);
        navigator.push(new KvPage);
        auto* page = new AiBoardStandIn(f.args());
        navigator.push(page);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QCOMPARE(page->messageText(), u"読み込んでいます…"_s);
        QVERIFY(waitUntil([&] { return page->state().home().has_value(); }));
        QCOMPARE(page->messageText(), QString());
        QCOMPARE(page->statusLine(), QString());

        page->state()._start();
        KvDialog* dialog = openDialog(&navigator);
        QVERIFY(dialog);
        QVERIFY(shownTexts(dialog).contains(u"AI検討"_s));
        // The click goes to the dialog widget itself, close to its corner, and stands for a tap
        // beside the dialog's content.
        if (answer == u"outside")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        else
            QVERIFY(pressDialogButton(&navigator, answer));
        QVERIFY(waitUntil([&] { return !page->state().ordering(); }));
        QCOMPARE(f.count(AiFlowRig::kStart), orders);
        // Without an order there is no job to watch, so the status and polling checks apply to 始める
        // alone.
        if (orders == 0)
            return;
        QVERIFY(waitUntil([&] { return !page->statusLine().isEmpty(); }));
        QCOMPARE(page->statusLine(), u"AIを準備しています"_s);
        QCOMPARE(page->messageText(), u"AIに頼みました。そのままお待ちください（この画面を閉じても、読み終えた答えは残ります）。"_s);
        // Leaving stops the poll.
        navigator.pop();
        // Counted after the pop, so polls sent while the page was open do not matter; only a
        // request caused by the clock's advance could change the number.
        const int polls = f.count(AiFlowRig::kJob);
        f.rig.clock->advance(3 * AiBoardScreenState::kPollMs);
        spinEvents();
        QCOMPARE(f.count(AiFlowRig::kJob), polls);
    }
};

KORVANE_TEST(TestAiBoardStandIn)
#include "test_ai_board_stand_in.moc"
