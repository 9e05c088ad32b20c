#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/ai/ai_board_area.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/frame/kv_navigator.h"
#include "util/ai/ai_logic_320.h"

#include "ai_flow_rig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

// Named, as the type of the test's locals.
namespace ai_page_tabs_test {

// The real page with its tabs and graph, on the local service and the manual clock.
class PageHost {
public:
    PageHost()
    {
        navigator.resize(1100, 760);
        navigator.push(new KvPage);
        page = new AiBoardScreen(f.args());
        navigator.push(page);
        navigator.show();
    }

    AiBoardScreenState& s() { return page->state(); }

    QAbstractButton* button(const QString& label)
    {
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (b->text() == label && b->isVisibleTo(page))
                return b;
        return nullptr;
    }
    bool press(const QString& label)
    {
        QAbstractButton* b = button(label);
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    bool shows(const QString& text)
    {
        for (const QLabel* l : page->findChildren<QLabel*>())
            if (l->isVisibleTo(page) && l->text() == text)
                return true;
        return button(text) != nullptr;
    }
    // A touch on board point (x, y) of the 19-line board.
    void touch(int x, int y)
    {
        AiBoardArea* area = page->boardArea();
        const QRectF square = area->square();
        const qreal margin = 0.06 * square.width(), pitch = (square.width() - 2 * margin) / 18;
        QTest::mousePress(area, Qt::LeftButton, {},
                          (square.topLeft() + QPointF(margin + x * pitch, margin + y * pitch)).toPoint());
    }
    // Presses an ordering button, says 始める in the page's dialog and polls the job to done.
    bool ordered(const QString& label)
    {
        if (!press(label) || !pressDialogButton(&navigator, u"始める"_s))
            return false;
        if (!waitUntil([&] { return s().polling() && !s().busy(); }))
            return false;
        for (int i = 0; i < 6 && s().polling(); ++i) {
            // The poll on its way is answered, then the clock brings the next one.
            if (!waitUntil([&] { return s().jobsInFlight().isEmpty(); }))
                return false;
            const int before = f.count(AiFlowRig::kJob);
            f.rig.clock->advance(AiBoardScreenState::kPollMs);
            if (!waitUntil([&] { return f.count(AiFlowRig::kJob) > before && s().jobsInFlight().isEmpty(); }))
                return false;
        }
        return waitUntil([&] { return !s().polling() && s().home() && s().home()->saved.first().status == u"done"; });
    }
    // The page shown with its home, a review ordered with AIで検討する and its answer open.
    bool answered()
    {
        return QTest::qWaitForWindowExposed(&navigator) && waitUntil([&] { return s().home().has_value(); })
            && ordered(u"AIで検討する"_s) && waitUntil([&] { return s()._result() != nullptr; });
    }

    AiFlowRig f;
    KvNavigator navigator;
    AiBoardScreen* page = nullptr;
};

}  // namespace ai_page_tabs_test

using ai_page_tabs_test::PageHost;

// The tabs and the graph in the AI board page itself: a question drafted on the board,
// one refused past the limit, ordered with AI質問, its answer on 質問 and 推奨.
class TestAiBoardPageTabs : public QObject {
    Q_OBJECT
private slots:
    void questionOnTheBoard()
    {
        PageHost h;
        QVERIFY(h.answered());
        QVERIFY(h.shows(u"悪手（損の大きい手）"_s));
        QVERIFY(h.page->findChild<QWidget*>(u"ai_graph"_s));
        QVERIFY(h.page->findChild<QWidget*>(u"ai_avg_table"_s));
        const int at = h.s().currentPosition();

        QVERIFY(h.press(u"質問"_s));
        QCOMPARE(h.s().tab(), 3);
        QVERIFY(!h.button(u"？で質問にする"_s)->isEnabled());
        QVERIFY(h.press(u"変化"_s));
        QVERIFY(h.s().questionMode());
        QVERIFY(h.shows(u"変化をやめる"_s));
        QCOMPARE(h.page->messageText(), u"盤の空いた所を押してください（その手に「？」を付けます）。"_s);
        h.touch(9, 9);
        QCOMPARE(h.s().markedPoint(), std::optional(QPoint(9, 9)));
        QVERIFY(h.press(u"？で質問にする"_s));
        QCOMPARE(h.s().questionDrafts().size(), 1);
        QVERIFY(!h.s().questionMode());
        QVERIFY(h.shows(u"？ %1手目の局面で"_s.arg(at + 1)));
        QVERIFY(h.shows(u"質問の下書き（1／5）"_s));

        // Four more fill the limit; a question on a candidate's line is a fifth place:
        // refused, and question mode and its point stay.
        for (int t = 0; t < 4; ++t)
            h.s().addQuestion(KvAiQDraft{t == at ? 4 : t, -1, 0, QPoint(10, 10)});
        QCOMPARE(h.s().questionDrafts().size(), 5);
        h.s()._selectCand(0);
        QVERIFY(h.press(u"変化"_s));
        h.touch(18, 0);
        QVERIFY(h.s().markedPoint().has_value());
        QVERIFY(h.press(u"？で質問にする"_s));
        QCOMPARE(h.page->messageText(), u"質問は、1回に5問まででございます。"_s);
        QCOMPARE(h.s().questionDrafts().size(), 5);
        QVERIFY(h.s().questionMode());
        QVERIFY(h.s().markedPoint().has_value());
        // The game's own line at the same position replaces the first draft in its place.
        h.s().closeLine();
        QVERIFY(h.press(u"変化"_s));
        h.touch(10, 9);
        QVERIFY(h.press(u"？で質問にする"_s));
        QCOMPARE(h.s().questionDrafts().size(), 5);
        QCOMPARE(h.s().questionDrafts().first().move, QPoint(10, 9));
        QCOMPARE(h.page->messageText(), QString());

        QVERIFY(h.ordered(u"AI質問（お代なし）"_s));
        QVERIFY(waitUntil([&] { return h.s()._result() && h.s()._result()->type == u"Q"; }));
        QVERIFY(h.shows(u"AI質問の答え"_s));
        const KvAiQAnswer& asked = h.s()._result()->questions.first();
        const QString row = u"？ %1手目の局面で　"_s.arg(at + 1) + ai_logic_320::kvAiVsActual(asked.dWr, asked.dLead);
        QVERIFY(h.press(row));
        QCOMPARE(h.s().tab(), 2);
        QCOMPARE(h.s().currentPosition(), at);
        QVERIFY(h.shows(u"AIの応手（%1の番・%1から見て）"_s.arg(h.s()._qAnswer()->replyColor == u"W" ? u"白"_s : u"黒"_s)));
        QVERIFY(h.press(u"1．勝率 "_s + ai_logic_320::kvAiPct(h.s()._qAnswer()->reply[0].wr) + u"　"_s
                        + ai_logic_320::kvAiMoku(h.s()._qAnswer()->reply[0].lead)));
        QCOMPARE(h.s().selectedReply(), 0);
        const int len = int(h.s()._qAnswer()->reply[0].pv.size());
        QVERIFY(h.shows(u"変化図（%1／%1手）"_s.arg(len)));
        // The question's point carries the "？" on the board.
        QVERIFY(h.s()._boardArea().focus >= 0);
    }

    // The right panel keeps within its column of 370 in the wide layout: every tab, and
    // the start tab with each job type's chips, fits without a part cut off at the
    // window's edge.
    void panelFitsItsColumn()
    {
        PageHost h;
        QVERIFY(h.answered());
        QVERIFY(h.page->wide());
        const auto outside = [&]() -> QString {
            spinEvents();
            // Searched from the end: depth first, the widgets inside come after their parents.
            const QList<QWidget*> all = h.page->findChildren<QWidget*>();
            for (auto it = all.crbegin(); it != all.crend(); ++it) {
                const QWidget* w = *it;
                const int right = w->mapTo(h.page, QPoint(w->width(), 0)).x();
                if (w->isVisibleTo(h.page) && right > h.page->width())
                    return u"%1 \"%2\" ends at %3 of %4"_s.arg(QString::fromLatin1(w->metaObject()->className()))
                        .arg(w->property("text").toString())
                        .arg(right)
                        .arg(h.page->width());
            }
            return {};
        };
        for (const QString& type : {u"A"_s, u"B"_s, u"C"_s}) {
            h.s().setTab(0);
            h.s().setJobType(type);
            QVERIFY2(outside().isEmpty(), qPrintable(u"start tab, type "_s + type + u": "_s + outside()));
        }
        for (int tab = 1; tab <= 4; ++tab) {
            h.s().setTab(tab);
            QVERIFY2(outside().isEmpty(), qPrintable(u"tab %1: "_s.arg(tab) + outside()));
        }
    }
};

KORVANE_TEST(TestAiBoardPageTabs)
#include "test_ai_board_page_tabs.moc"
