/*
 * Drives the tabs, palette, lists and menus of a ReviewScreen with real mouse clicks and compares
 * the widgets with the state behind them. Before each test init() starts the room fixture, and the
 * test then calls open() to get its screen, either local or joined to the room. Clicks reach the
 * state through the widgets; where a test changes the state directly, it renders again or clicks a
 * tab before it reads the widgets. Room tests work asynchronously and wait for the server's lines
 * to arrive before checking them.
 */
#include "localservice/study_member.h"
#include "support/dialog_probe.h"
#include "review_fixture.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/study/kt_line_list.h"
#include "ui/study/review_pred_menu.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "ui/study/review_tabs.h"
#include "ui/study/review_text_box.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The texts of the labels under `root`, in creation order.
QStringList panelTexts(const QWidget* root)
{
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>())
        out << label->text();
    return out;
}

// A widget without an opacity effect counts as fully opaque, so 1.0 is returned both for a widget
// never dimmed and for one whose effect stands at 1.
qreal panelOpacity(const QWidget* widget)
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Clicks the middle of the row's own rectangle, so the list must already hold that row.
void panelTap(KtLineList* list, int row)
{
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
}

}  // namespace

class TestReviewPanels : public QObject {
    Q_OBJECT
private:
    ReviewRoomFixture _f;
    // A guarded pointer: it turns null when the screen is destroyed, so it cannot dangle after the
    // fixture stops. The accessors below dereference it, so they need open() to have succeeded.
    QPointer<ReviewScreen> _screen;

    ReviewScreenState& state() { return _screen->state(); }
    ReviewTabs* tabs() { return _screen->tabs(); }
    ReviewTextBox* texts() { return _screen->texts(); }

    // Builds the arguments, opens the screen and hands the fixture a condition that holds once the
    // client's role is join. `stance` left empty means the stance is not fixed.
    void open(bool room, std::optional<int> stance = std::nullopt)
    {
        ReviewScreenArgs args = _f.blackArgs(room);
        // Six moves along the top row, Black on even and White on odd indices. The 情報 tab reports
        // them as 6手.
        for (int i = 0; i < 6; ++i)
            args.moves.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", i}, {"y", 0}});
        args.apiBase = _f.rig->service->generalBase();
        args.roomLabel.clear();
        args.stance = stance;
        args.header.komi = 6.5;
        // The arguments are moved into the call, so nothing may read them afterwards.
        _screen = _f.open(std::move(args), [](ReviewScreen& s) { return s.state()._client->role() == u"join"; });
        QVERIFY(_screen);
    }

private slots:
    void init() { QVERIFY(_f.start(QSize(760, 900))); }
    void cleanup()
    {
        _f.stop();
    }

    // A local study: 検討 first; 情報 counts the reference lines; 条件 has its label
    // column; 一覧 has nobody.
    void localPanels()
    {
        open(false);
        QCOMPARE(state()._tab, 2);
        QVERIFY(tabs()->tab(2)->isChecked());
        QTest::mouseClick(tabs()->tab(0), Qt::LeftButton);
        QCOMPARE(state()._tab, 0);
        QCOMPARE(panelTexts(tabs()->panel(0)),
                 (QStringList{u"碁盤：9路"_s, u"実戦：6手（表示 6手）"_s, u"参考図：0図"_s, u"接続：ローカル"_s}));
        // The lines are added to the tree behind the screen's back, so the tab is clicked again to
        // have its text made anew. The third hangs from v1, not from the game, which shows that
        // nested lines count too: 2 + 1 = 3.
        state()._sess.tree.addVariation(u"R"_s, {}, std::nullopt);
        state()._sess.tree.addVariation(u"R"_s, {}, std::nullopt);
        state()._sess.tree.addVariation(u"v1"_s, {}, std::nullopt);
        QTest::mouseClick(tabs()->tab(0), Qt::LeftButton);
        QCOMPARE(panelTexts(tabs()->panel(0)).value(2), u"参考図：3図"_s);

        const QList<QLabel*> cond = tabs()->panel(1)->findChildren<QLabel*>();
        QVERIFY(cond.size() >= 2);
        // Equal minimum and maximum widths are what fix the label column; checking one of them
        // would let the column stretch or shrink.
        QCOMPARE(cond[0]->minimumWidth(), ReviewTabs::kLabelColumn);
        QCOMPARE(cond[0]->maximumWidth(), ReviewTabs::kLabelColumn);
        QVERIFY(panelTexts(tabs()->panel(1)).contains(u"コ　ミ"_s));
        QCOMPARE(panelTexts(tabs()->panel(4)), QStringList{u"（参加者はまだいらっしゃいません）"_s});
        QCOMPARE(tabs()->panel(0)->parentWidget()->height(), ReviewTabs::kPanelHeight);
    }

    // A fixed stance dims the others to 45 % and ignores them; the palette follows the
    // right: dimmed and deaf without it, the chosen tool kept.
    void stanceAndPalette()
    {
        open(false, 1);
        QCOMPARE(state()._stance, 1);
        QCOMPARE(panelOpacity(tabs()->stanceButton(0)), 0.45);
        QCOMPARE(panelOpacity(tabs()->stanceButton(2)), 0.45);
        QCOMPARE(panelOpacity(tabs()->stanceButton(1)), 1.0);
        // The first click goes to a dimmed button and must change nothing. The second goes to the
        // fixed stance itself, which must stay chosen.
        QTest::mouseClick(tabs()->stanceButton(0), Qt::LeftButton);
        QTest::mouseClick(tabs()->stanceButton(1), Qt::LeftButton);
        QCOMPARE(state()._stance, 1);

        QAbstractButton* square = tabs()->paletteButton(u"g□"_s);
        // A local study opens without the right to operate. The click on the square must therefore
        // leave p12, the tool already chosen, both in the state and on its button.
        QVERIFY(!state()._canOperate());
        QCOMPARE(panelOpacity(square), 0.45);
        QTest::mouseClick(square, Qt::LeftButton);
        QCOMPARE(state()._tool, u"p12"_s);
        QVERIFY(tabs()->paletteButton(u"p12"_s)->isChecked());
        // The same button is tested before and after the right is taken, so the change in opacity
        // and in the effect of the click comes from _acquire() alone.
        state()._acquire();
        _f.rig->clock->advance(0);
        QCOMPARE(panelOpacity(square), 1.0);
        QTest::mouseClick(square, Qt::LeftButton);
        QCOMPARE(state()._tool, u"g□"_s);
        QVERIFY(square->isChecked());

        // findChild() returns the first check box it meets under the tabs, and the test relies on
        // that being the white view. The click is placed near the corner because the centre of a
        // box wider than its text can miss the part that reacts.
        QTest::mouseClick(tabs()->findChild<QCheckBox*>(), Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(state()._whiteView);
        // Punctuation mode keeps the picks.
        state()._sel.leftClick(3);
        // Two numbers are picked before the mode changes, so the check below can tell a change of
        // kind that keeps the picks from one that clears them.
        state()._sel.leftClick(5);
        for (QPushButton* b : tabs()->panel(2)->findChildren<QPushButton*>())
            if (b->text() == u"句読点モード")
                QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(state()._sel.kind, u"punct"_s);
        QCOMPARE(state()._sel.numbers(), (QList<int>{3, 5}));
    }

    // The plain tone starts as the member set it, and the box of the 検討 tab shows it.
    void plainToneFromSetting_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << true;
        QTest::newRow("polite") << false;
    }
    void plainToneFromSetting()
    {
        QFETCH(bool, plain);
        // Set before open(), because the state is expected to take its starting tone from the
        // setting when the screen is made.
        gEnvSettings().stancePlain = plain;
        open(false);
        QCOMPARE(state()._stancePlain, plain);
        QCheckBox* box = nullptr;
        for (QCheckBox* b : tabs()->panel(2)->findChildren<QCheckBox*>())
            if (b->text() == u"率直な語調")
                box = b;
        // The box is found by its text, so a changed label ends the test here instead of
        // dereferencing null.
        QVERIFY(box);
        QCOMPARE(box->isChecked(), plain);
    }

    // In the room: members with the own star, chat lines picked by tap (never one's own),
    // a feed pick dropping the chat pick; the report needs a pick and opens its dialog.
    void roomPanels()
    {
        open(true);
        // The second member joins the same study through the service. Its arrival is asynchronous,
        // so the member list is read only after both are present.
        StudyMember hanako(_f.rig->service->studies(), _f.game, u"花子"_s);
        QVERIFY(waitUntil([&] { return state()._members.size() == 2; }));
        QTest::mouseClick(tabs()->tab(4), Qt::LeftButton);
        const QStringList members = panelTexts(tabs()->panel(4));
        QVERIFY(members.contains(_f.rig->black.name + u"★"_s));
        QVERIFY(members.contains(u"花子"_s));
        QVERIFY(members.contains(u"検討"_s));
        QTest::mouseClick(tabs()->tab(0), Qt::LeftButton);
        QCOMPARE(panelTexts(tabs()->panel(0)).value(3), u"接続：検討サーバ（共用碁盤）"_s);

        // The text carries tags to show that the chat list keeps them as plain characters instead
        // of reading them as markup.
        hanako.send(Json{{"type", "kaiwa"}, {"text", "<b>こんにちは</b>"}});
        // The order matters: this line goes out while _toKaiwa is still false and lands in the
        // feed, so just two chat lines are awaited below, one from 花子 and one of the member's own.
        state()._postText(u"どうも"_s);  // not in chat mode: a study text
        state()._toKaiwa = true;
        state()._postText(u"やあ"_s);
        QVERIFY(waitUntil([&] { return state()._kaiwaLines.size() == 2; }));
        QTest::mouseClick(tabs()->tab(5), Qt::LeftButton);
        KtLineList* chat = tabs()->kaiwaList();
        QCOMPARE(chat->lines().value(0), u"花子：<b>こんにちは</b>"_s);
        // Row 1 is the member's own line, so the tap must not pick it. The report that follows
        // then has no pick and shows a message instead of a dialog.
        panelTap(chat, 1);
        QVERIFY(!state()._kaiwaPicked);

        KvSnackBar* snacks = _f.navigator->snackBar();
        texts()->reportKentou();
        QCOMPARE(snacks->currentText(), u"通報する書き込みを、先に押して選んでください。"_s);
        QVERIFY(!openDialog(_f.navigator.get()));

        panelTap(chat, 0);
        // The pick is optional and holds the row number. Comparing with 0 is true only for a pick
        // of row 0, as an empty optional never equals a number.
        QVERIFY(state()._kaiwaPicked == 0);
        // Waits for the member's own study text before another line is put in front of it. Row 0
        // is then by 花子 and may be picked.
        QVERIFY(waitUntil([&] { return !state()._feedLines.value(state()._feedKey()).isEmpty(); }));
        state()._feedLines[state()._feedKey()].prepend(u"花子：黒よし"_s);
        // The line was put into the state directly, so the text box has to be rendered before the
        // list can be tapped.
        _screen->repaint();
        texts()->render();
        panelTap(texts()->feed(), 0);
        QVERIFY(state()._feedPick);
        QVERIFY(!state()._kaiwaPicked);
        texts()->reportKentou();
        QVERIFY(openDialog(_f.navigator.get()));
    }

    // The predicate menu walks its folders; a phrase closes it with the path.
    void predicateMenu()
    {
        open(false);
        // The folders come from the paths: the second and third entries make ◎ appear at the top
        // level. 参照図へ is given as an item there but is not expected among the rows.
        const QList<Json> entries = {Json{{"path", Json::array()}, {"items", {"一局", "参照図へ"}}},
                                     Json{{"path", {"◎"}}, {"items", {"好手"}}},
                                     Json{{"path", {"◎", "布石"}}, {"items", {"大場"}}}};
        auto* menu = new ReviewPredMenu(entries);
        std::optional<KtPredChoice> chosen;
        // The answer arrives through a future after the menu closes, so `chosen` must outlive the
        // menu and is read only after events have been processed.
        menu->open(_screen.data()).then(_screen.data(), [&](const std::optional<KtPredChoice>& c) { chosen = c; });
        spinEvents();
        // Buttons of other levels may still exist as hidden children, so only those visible within
        // the menu count. Both sides are sorted, which keeps the comparison free of the order in
        // which buttons were made.
        const auto rows = [&] {
            QStringList out;
            for (QPushButton* b : menu->findChildren<QPushButton*>())
                if (b->isVisibleTo(menu))
                    out << b->text();
            std::sort(out.begin(), out.end());
            return out;
        };
        QStringList top{u"◎　›"_s, u"一局"_s, u"取消"_s};
        std::sort(top.begin(), top.end());
        QCOMPARE(rows(), top);
        menu->enter(u"◎"_s);
        menu->enter(u"布石"_s);
        spinEvents();
        QStringList deep{u"大場"_s, u"取消"_s};
        std::sort(deep.begin(), deep.end());
        QCOMPARE(rows(), deep);
        QVERIFY(panelTexts(menu).contains(u"◎ ▶ 布石"_s));
        for (QPushButton* b : menu->findChildren<QPushButton*>())
            if (b->text() == u"大場" && b->isVisibleTo(menu))
                b->click();
        spinEvents();
        // The path is returned as the bare folder names, without the arrows shown on the buttons
        // and in the heading, and apart from the phrase.
        QVERIFY(chosen);
        QCOMPARE(chosen->path, (QStringList{u"◎"_s, u"布石"_s}));
        QCOMPARE(chosen->phrase, u"大場"_s);
    }
};

KORVANE_TEST(TestReviewPanels)
#include "test_review_panels.moc"
