/*
 * Drives the AI board page inside a KvNavigator, with AiFlowRig supplying the service and the
 * clock, and checks what the player would see. One test presses start, answers the dialog and
 * leaves; one opens the board from a replay with a saved answer and works its discs, line bar,
 * navigation and turned view; one checks the layout at several widths. The helpers at the top find
 * widgets by their visible text, so the tests lean on the labels. Service replies are awaited with
 * waitUntil, while timer ticks come from advancing the rig's clock.
 */
#include "localservice/ai_fixtures.h"
#include "messages/ai_msg.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/ai/ai_board_area.h"
#include "ui/ai/ai_board_controls.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/frame/kv_navigator.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"
#include "util/ai/ai_logic_320.h"

#include "ai_flow_rig.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The buttons of a page with this label, in the order they were made.
QList<QAbstractButton*> aiButtons(QWidget* page, const QString& label)
{
    QList<QAbstractButton*> found;
    const QList<QAbstractButton*> all = page->findChildren<QAbstractButton*>();
    // isVisibleTo(page) asks whether the button would show if the page did, so one in a hidden
    // part of the page is left out even when its label matches.
    for (QAbstractButton* b : all)
        if (b->text() == label && b->isVisibleTo(page))
            found << b;
    return found;
}

// Clicks the button at index which, counted from 0 among the visible ones with this label. A
// failed QVERIFY2 returns from this helper only: the calling test is marked failed but goes on to
// its next line.
void aiPress(QWidget* page, const QString& label, int which = 0)
{
    const QList<QAbstractButton*> buttons = aiButtons(page, label);
    QVERIFY2(buttons.size() > which, qPrintable(label));
    QTest::mouseClick(buttons[which], Qt::LeftButton);
}

// The whole text of a visible label has to match, full-width digits and brackets included; a part
// of it is not enough.
bool aiShows(QWidget* page, const QString& text)
{
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    return std::any_of(labels.cbegin(), labels.cend(),
                       [&](const QLabel* l) { return l->isVisibleTo(page) && l->text() == text; });
}

}  // namespace

// The AI board page: the job flow behind its message line, status and dialog; opened from
// the replay screen on an answer, its board, discs, lines, navigation and white view.
class TestAiBoardScreen : public QObject {
    Q_OBJECT
private slots:
    void runsTheFlow_data()
    {
        // An answer other than "outside" is taken as the text of a dialog button, so it must match
        // the label exactly.
        QTest::addColumn<QString>("answer");  // the button pressed, or "outside"
        QTest::addColumn<int>("orders");
        QTest::newRow("始める") << u"始める"_s << 1;
        QTest::newRow("やめる") << u"やめる"_s << 0;
        QTest::newRow("a tap outside") << u"outside"_s << 0;
    }
    void runsTheFlow()
    {
        QFETCH(QString, answer);
        QFETCH(int, orders);
        AiFlowRig f;
        KvNavigator navigator;
        // 700 is below the 760 at which the page goes wide, so this run covers the one-column
        // form. The plain page pushed first gives 終了 a page to return to.
        navigator.resize(700, 900);
        navigator.push(new KvPage);
        auto* page = new AiBoardScreen(f.args());
        navigator.push(page);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QVERIFY(!page->wide());
        QCOMPARE(page->messageText(), u"読み込んでいます…"_s);
        QVERIFY(waitUntil([&] { return page->state().home().has_value(); }));
        QCOMPARE(page->messageText(), QString());
        QCOMPARE(page->statusLine(), QString());
        QVERIFY(aiShows(page, u"貴方の型："_s + ai_logic_320::kvAiModeLine(*page->state().home()->myMode())));

        page->state()._start();
        KvDialog* dialog = openDialog(&navigator);
        QVERIFY(dialog);
        QVERIFY(shownTexts(dialog).contains(u"AI検討"_s));
        if (answer == u"outside")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        else
            QVERIFY(pressDialogButton(&navigator, answer));
        // The wait matters most in the rows that expect 0 orders: counted too early, a start
        // request still to come would be missed.
        QVERIFY(waitUntil([&] { return !page->state().ordering(); }));
        QCOMPARE(f.count(AiFlowRig::kStart), orders);
        if (orders == 0)
            return;
        QVERIFY(waitUntil([&] { return !page->statusLine().isEmpty(); }));
        QCOMPARE(page->statusLine(), u"AIを準備しています"_s);
        QCOMPARE(page->messageText(), u"AIに頼みました。そのままお待ちください（この画面を閉じても、読み終えた答えは残ります）。"_s);
        // 終了 leaves, and the poll stops with it.
        aiPress(page, u"終了"_s);
        QVERIFY(waitUntil([&] { return navigator.currentPage() != page; }));
        // The baseline is taken once the page has left. Three poll intervals and a run of the
        // event loop would let a timer still alive send its request and raise the count. From here
        // on page is not used, as nothing in the test keeps it alive.
        const int polls = f.count(AiFlowRig::kJob);
        f.rig.clock->advance(3 * AiBoardScreenState::kPollMs);
        spinEvents();
        QCOMPARE(f.count(AiFlowRig::kJob), polls);
    }

    void fromTheReplay()
    {
        AiFlowRig f;
        f.gameId = u"page49"_s;
        ai_fixtures::captureGame(f.book(), f.gameId, u"net"_s);
        KvNavigator navigator;
        navigator.resize(1100, 760);
        navigator.push(new KvPage);
        ReplayScreenArgs args;
        args.size = 9;
        for (const Json& move : ai_fixtures::captureGameMaps())
            args.moves.append(move);
        args.title = u"公式対局室"_s;
        args.apiBase = f.rig.service->generalBase();
        args.token = f.rig.blackToken;
        // The game id and "net" repeat those given to captureGame above, so the replay and the
        // service speak of the same game.
        args.aiRef = KvAiGameRef{f.gameId, u"net"_s, args.moves, 9};
        auto* replay = new ReplayScreen(args);
        navigator.push(replay);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QVERIFY(waitUntil([&] { return !aiButtons(replay, u"AI検討"_s).isEmpty(); }));
        // Putting the replay at position 1 shows that the 003 expected below comes from the saved
        // answer and not from where the replay stood.
        replay->state()._go(1);
        aiPress(replay, u"AI検討"_s);
        auto* page = qobject_cast<AiBoardScreen*>(navigator.currentPage());
        QVERIFY(page);
        QVERIFY(page->wide());
        QCOMPARE(page->windowTitle(), AiMsg::title(u"公式対局室"_s));
        AiBoardScreenState& s = page->state();
        // The saved answer opens at the position before its worst move.
        QVERIFY(waitUntil([&] { return s._result() != nullptr; }));
        QCOMPARE(page->counterText(), u"003"_s);
        QCOMPARE(s._boardArea().marks.size(), 3);

        // A tap on disc 1 shows its whole line.
        AiBoardArea* area = page->boardArea();
        // Nine lines leave 8 gaps: with a square 500 wide, margin is 30 and pitch is (500 - 60) /
        // 8 = 55. Disc 1 lies on the top-left crossing, so the press lands 30 right of and 30
        // below the square's corner. The 0.06 has to agree with the board area's own margin, or
        // the tap misses the crossing.
        const QRectF square = area->square();
        const qreal margin = 0.06 * square.width(), pitch = (square.width() - 2 * margin) / 8;
        QTest::mousePress(area, Qt::LeftButton, {}, (square.topLeft() + QPointF(margin, margin)).toPoint());
        QCOMPARE(s.selectedCandidate(), 0);
        aiPress(page, u"推奨"_s);
        QCOMPARE(s.tab(), 2);
        QVERIFY(aiShows(page, u"変化図（4／4手）"_s));
        // Numbers and discs exclude each other: while the line is shown the marks are empty, and
        // at step 0 it is the other way round.
        QCOMPARE(s._boardArea().numbers.size(), 3);
        QVERIFY(s._boardArea().marks.isEmpty());
        // ◀ down to 0 brings the discs back; the bar stays.
        for (int k = 0; k < 4; ++k)
            aiPress(page, u"◀"_s);
        spinEvents();
        QVERIFY(aiShows(page, u"変化図（0／4手）"_s));
        QCOMPARE(s._boardArea().marks.size(), 3);
        QVERIFY(s._boardArea().numbers.isEmpty());
        aiPress(page, u"▶"_s);
        spinEvents();
        QVERIFY(aiShows(page, u"変化図（1／4手）"_s));
        aiPress(page, u"閉じる"_s);
        spinEvents();
        QCOMPARE(s.selectedCandidate(), -1);
        QVERIFY(!aiShows(page, u"変化図（1／4手）"_s));

        // The navigation bar: every button enabled, the counter padded to three digits.
        const QList<std::pair<QString, QString>> steps{{u">"_s, u"004"_s},  {u"<<<"_s, u"000"_s}, {u">>"_s, u"004"_s},
                                                       {u"<"_s, u"003"_s},  {u"<<"_s, u"000"_s},  {u">>>"_s, u"004"_s},
                                                       {u"<<"_s, u"000"_s}, {u">"_s, u"001"_s}};
        // Each step starts from the counter the one before left, so the order of the rows counts.
        // Starting at 3, ">" gives 4, "<<<" 0, ">>" 4 and "<" 3; "<<" then gives 0 from 3 and
        // later 0 from 4, so it stops at the start.
        for (const auto& [label, counter] : steps) {
            aiPress(page, label);
            QCOMPARE(page->counterText(), counter);
        }
        // Two buttons carry the label "|", told apart by index alone: 1 goes to the last position,
        // 0 to the first.
        aiPress(page, u"|"_s, 1);
        QCOMPARE(page->counterText(), u"004"_s);
        aiPress(page, u"|"_s, 0);
        QCOMPARE(page->counterText(), u"000"_s);

        // 白方 turns the board, and a tap on the turned disc 1 still chooses it.
        page->state()._go(3);
        QVERIFY(!s.whiteView());
        aiPress(page, u"白方"_s);
        QVERIFY(s.whiteView());
        // The half turn takes disc 1 from point 0 to the opposite corner, 8 × 9 + 8 = 80. The tap
        // follows it: in a square 500 wide, 30 + 8 × 55 = 470 from the left and from the top.
        QCOMPARE(s._boardArea().marks.first().point, 80);
        QTest::mousePress(area, Qt::LeftButton, {},
                          (square.topLeft() + QPointF(margin + 8 * pitch, margin + 8 * pitch)).toPoint());
        QCOMPARE(s.selectedCandidate(), 0);
        aiPress(page, u"白方"_s);
        QVERIFY(!s.whiteView());
    }

    // One column below 760 wide: the board as wide as the page, the panel under it.
    void layouts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        // 760 and 759 stand on either side of the switch, so moving the limit by a single pixel
        // breaks a row.
        QTest::newRow("1100 × 760") << QSize(1100, 760) << true;
        QTest::newRow("760 × 900") << QSize(760, 900) << true;
        QTest::newRow("759 × 900") << QSize(759, 900) << false;
        QTest::newRow("700 × 900") << QSize(700, 900) << false;
    }
    void layouts()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        AiFlowRig f;
        KvNavigator navigator;
        navigator.resize(size);
        navigator.push(new KvPage);
        auto* page = new AiBoardScreen(f.args());
        navigator.push(page);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QVERIFY(waitUntil([&] { return page->state().home().has_value(); }));
        // Qt carries out layout changes through posted events, so these have to run before sizes
        // are read.
        spinEvents();
        QCOMPARE(page->wide(), wide);
        const QRectF square = page->boardArea()->square();
        QCOMPARE(square.width(), square.height());
        // In the wide form, what the board's container leaves of the page must be exactly the
        // panel's width. In the narrow form up to 40 may go to margins: a page 700 wide needs a
        // square of at least 660.
        if (wide)
            QCOMPARE(page->width() - page->boardArea()->parentWidget()->width(), AiBoardScreen::kPanelWidth);
        else
            QVERIFY(square.width() >= page->width() - 40);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included here, after the full
// declaration.
KORVANE_TEST(TestAiBoardScreen)
#include "test_ai_board_screen.moc"
