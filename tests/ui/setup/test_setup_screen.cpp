/*
 * Drives the setup screen through its own widgets and checks three things: what the dropdowns and
 * buttons show, what the screen's state holds, and what it hands back on leaving. SetupHarness
 * pushes the screen over a plain page and keeps the pending result of that push. Test cases look
 * widgets up by object name, then act through clicks or dropdown picks and read the outcome once a
 * frame button has closed the screen. Cases that click through the window first wait until it is
 * exposed, while those that call click() on a button directly do not need to.
 */
#include "engine/conds/setup_conds.h"
#include "support/json_compare.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/setup/setup_screen.h"
#include "ui/setup/setup_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

using ScreenResult = Pending<std::optional<Json>>;

// A navigator in a window of its own, with a page under the setup screen.
struct SetupHarness {
    KvNavigator navigator;
    SetupScreen* screen = nullptr;
    // Settles when the screen is left: with conditions after a confirm, with an empty optional
    // after cancel, close or a view-only confirm.
    ScreenResult result;

    SetupHarness(const Json& conds, const QString& room, std::optional<int> rank, std::optional<QString> kind,
                 bool viewOnly = false)
    {
        navigator.resize(1000, 900);
        // Leaving the screen must have a page to go back to; the cancel and close cases count
        // exactly this one page afterwards.
        navigator.push(new KvPage);
        screen = new SetupScreen(conds, room, rank, std::move(kind), viewOnly);
        // The cast to the page type that carries a Json result makes the push return a pending
        // result to keep.
        result = navigator.push(static_cast<KvPageOf<Json>*>(screen));
        navigator.show();
    }

    // Asked from the screen at every lookup, so that a search after a tab switch goes to the tab
    // now shown.
    QWidget* content() const { return screen->tabContent(); }
    template <class W>
    W* find(const QString& name) const
    {
        // Null when the tab has no widget of that name. Some cases rely on this to prove that an
        // item is absent, others use the pointer unchecked and so need the right tab showing.
        return content()->findChild<W*>(name);
    }
    QComboBox* dropdown(const QString& name) const { return find<QComboBox>(name); }
    QWidget* item(const QString& label) const { return find<QWidget>(label); }
    // The reset buttons of all items share the object name "reset", so the search has to start at
    // the item's own row.
    SetupFaceButton* resetOf(const QString& label) const
    {
        QWidget* row = item(label);
        return row ? row->findChild<SetupFaceButton*>(QStringLiteral("reset")) : nullptr;
    }
    // Searched from the whole screen, not the tab's content: in view-only mode the content lets
    // the mouse through, yet the tab and confirm buttons still answer.
    SetupFaceButton* frameButton(const QString& name) const { return screen->findChild<SetupFaceButton*>(name); }

    // The member's pick of a dropdown entry by its text.
    bool choose(const QString& name, const QString& text) const
    {
        QComboBox* box = dropdown(name);
        const int index = box ? box->findText(text) : -1;
        if (index < 0 || !box->isEnabled())
            return false;
        // setCurrentIndex alone does not send activated, which Qt keeps for picks by the user, so
        // the signal is emitted by hand with the same index.
        box->setCurrentIndex(index);
        emit box->activated(index);
        return true;
    }
    // A click that comes through the window, as the member's would.
    void clickThroughWindow(QWidget* widget) const
    {
        // The event goes to the native window at the widget's centre, and Qt finds the receiver
        // itself. Disabled widgets and content transparent to the mouse therefore behave as for a
        // real click, which a click sent straight to the widget would bypass.
        const QPoint at = widget->mapTo(navigator.window(), widget->rect().center());
        QTest::mouseClick(navigator.window()->windowHandle(), Qt::LeftButton, {}, at);
    }

    QStringList items(const QString& name) const
    {
        // Stays empty when the dropdown is missing, so the comparison fails instead of crashing.
        QStringList texts;
        if (QComboBox* box = dropdown(name))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        return texts;
    }
    QString shown(const QString& name) const
    {
        QComboBox* box = dropdown(name);
        // The dash marks a missing dropdown; an empty one gives an empty string.
        return box ? box->currentText() : QStringLiteral("-");
    }
    // The outer optional says whether the screen has been left, the inner one whether it gave
    // conditions. Hence "out && *out" after a confirm, and "out" with "!*out" after a cancel.
    std::optional<std::optional<Json>> outcome() const { return settled(result); }
};

// The amber note under the interval, shown while it is 0.
bool intervalNoteShown(const SetupHarness& h)
{
    // Only the text is compared, not visibility, so a label that was merely hidden would still
    // count as shown. The item must exist, which means the basic tab has to be the one showing.
    for (QLabel* label : h.item(QStringLiteral("同一対戦間隔数"))->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("※0の場合")))
            return true;
    return false;
}

const QString official = QStringLiteral("公式対局室");
const QString friendlyLabel = QStringLiteral("交遊メール対局");
// The value and its two bounds for the absences in play, then the same for the endgame.
const QStringList absenceKeys{"absent_play", "absent_play_min", "absent_play_max",
                              "absent_eg",   "absent_eg_min",   "absent_eg_max"};

}  // namespace

// QTest runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. No widget or state passes between cases, as they build their own harness.
class TestSetupScreen : public QObject {
    Q_OBJECT
private slots:
    // The stored conditions ask for a preferred free handicap with all games even, which this room
    // does not offer. The widgets show the regular handicap, the state keeps what was stored, and
    // the returned conditions carry what was shown.
    void officialRoomHandicapIsRegularAndInert()
    {
        Json conds = setup_screen::defaultSetupConds();
        conds["handicap_mode"] = "all_even";
        conds["handicap_pref"] = "prefer";
        SetupHarness h(conds, official, std::nullopt, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));

        auto* regular = h.find<QRadioButton>(QStringLiteral("正規ハンデを指定する"));
        auto* freePreferred = h.find<QRadioButton>(QStringLiteral("自由ハンデを優先する"));
        QVERIFY(regular && freePreferred);
        QVERIFY(regular->isChecked());
        QVERIFY(!freePreferred->isChecked());
        for (QRadioButton* radio : h.find<QWidget>(QStringLiteral("handiChoice"))->findChildren<QRadioButton*>())
            QVERIFY(!radio->isEnabled());
        auto* allEven = h.find<QCheckBox>(QStringLiteral("allEven"));
        QVERIFY(!allEven->isChecked());
        QVERIFY(!allEven->isEnabled());
        QVERIFY(!h.dropdown(QStringLiteral("allEvenKomi"))->isEnabled());

        // Clicks reach nothing: not the radios, not the item's reset.
        h.clickThroughWindow(h.find<QRadioButton>(QStringLiteral("自由ハンデを指定する")));
        h.clickThroughWindow(h.resetOf(QStringLiteral("自由ハンデの可否")));
        // 3 is the choice of preferring a free handicap, as the click in the free room's case
        // shows. It stays in the state although the radio shown as checked is the regular one.
        QCOMPARE(h.screen->state().handiChoice, 3);
        QVERIFY(h.screen->state().allEven);
        QVERIFY(h.find<QRadioButton>(QStringLiteral("正規ハンデを指定する"))->isChecked());

        h.clickThroughWindow(h.frameButton(QStringLiteral("confirm")));
        const auto out = h.outcome();
        QVERIFY(out && *out);
        // The room's rule wins over the state here: all_even and prefer went in, regular and
        // designate come out.
        KV_COMPARE_JSON((*out)->at("handicap_mode"), Json("regular"));
        KV_COMPARE_JSON((*out)->at("handicap_pref"), Json("designate"));
    }

    // The choices open in steps: the free handicap enables the all-even box, and that box enables
    // its komi. The order of the clicks matters, because a click on a disabled widget changes
    // nothing.
    void freeRoomOpensTheAllEvenChoice()
    {
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QVERIFY(!h.find<QCheckBox>(QStringLiteral("allEven"))->isEnabled());
        h.clickThroughWindow(h.find<QRadioButton>(QStringLiteral("自由ハンデを優先する")));
        QCOMPARE(h.screen->state().handiChoice, 3);
        QVERIFY(!h.dropdown(QStringLiteral("allEvenKomi"))->isEnabled());  // until all-even is set
        h.clickThroughWindow(h.find<QCheckBox>(QStringLiteral("allEven")));
        QVERIFY(h.screen->state().allEven);
        // Also proves that the komi dropdown is now enabled, since choose refuses a disabled one.
        QVERIFY(h.choose(QStringLiteral("allEvenKomi"), QStringLiteral("黒6目半込み出し")));
        QCOMPARE(h.screen->state().allEvenKomi, 6.5);

        h.clickThroughWindow(h.frameButton(QStringLiteral("confirm")));
        const auto out = h.outcome();
        QVERIFY(out && *out);
        KV_COMPARE_JSON((*out)->at("handicap_mode"), Json("all_even"));
        KV_COMPARE_JSON((*out)->at("handicap_pref"), Json("prefer"));
        KV_COMPARE_JSON((*out)->at("all_even_komi"), Json(6.5));
    }

    void mailRoomShowsTheAbsencesAndReturnsThem()
    {
        SetupHarness h(setup_screen::defaultSetupConds({.rank = 50, .mail = true}), friendlyLabel, 50,
                       QStringLiteral("friendly"));
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QVERIFY(h.item(QStringLiteral("対局中の不在（棄権負け）")));
        QVERIFY(h.item(QStringLiteral("終局処理（棄権負け）")));
        QVERIFY(h.item(QStringLiteral("対局時間の制限")));
        QVERIFY(!h.item(QStringLiteral("考慮時間制限（一手単位）")));
        QCOMPARE(h.items(QStringLiteral("absentPlay")), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(h.shown(QStringLiteral("absentPlay")), QStringLiteral("3"));

        // The value widens its range; the range's choices follow the value.
        QVERIFY(h.choose(QStringLiteral("absentPlay"), QStringLiteral("5")));
        // The lower bound can go up to the value and the upper bound starts from it. With the
        // value at 5, the minimum offers 1 to 5 and the maximum only 5.
        QCOMPARE(h.items(QStringLiteral("absentPlayMin")), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(h.items(QStringLiteral("absentPlayMax")), QStringList{"5"});
        QVERIFY(h.choose(QStringLiteral("absentPlayMin"), QStringLiteral("4")));
        // A value of 1 pulls its minimum down to 1 as well, which is why absent_eg_min=1 comes
        // back below without having been picked.
        QVERIFY(h.choose(QStringLiteral("absentEg"), QStringLiteral("1")));
        QVERIFY(h.choose(QStringLiteral("absentEgMax"), QStringLiteral("2")));
        h.clickThroughWindow(h.find<QRadioButton>(QStringLiteral("時間無制限を優先する")));

        h.clickThroughWindow(h.frameButton(QStringLiteral("confirm")));
        const auto out = h.outcome();
        QVERIFY(out && *out);
        const Json& conds = **out;
        QStringList tail;
        // The first 37 entries are those a lobby returns too. A mail room adds max_games and the
        // six absence entries after them, and the comparison checks their order as well as their
        // values.
        for (auto it = std::next(conds.begin(), 37); it != conds.end(); ++it)
            tail << QString::fromStdString(it.key()) + u'=' + kvjson::textForm(*it);
        QCOMPARE(tail, (QStringList{"max_games=30", "absent_play=5", "absent_play_min=4", "absent_play_max=5",
                                    "absent_eg=1", "absent_eg_min=1", "absent_eg_max=2"}));
        KV_COMPARE_JSON(conds.at("time_method"), Json("unlimited"));
        KV_COMPARE_JSON(conds.at("time_mode"), Json("prefer"));
        // The byoyomi is still returned although unlimited time was chosen.
        KV_COMPARE_JSON(conds.at("byoyomi"), Json(60));
    }

    void lobbyHasNoAbsences()
    {
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("自由対局室"), 100, std::nullopt);
        QVERIFY(!h.item(QStringLiteral("対局中の不在（棄権負け）")));
        QVERIFY(!h.item(QStringLiteral("対局時間の制限")));
        QWidget* moveTime = h.item(QStringLiteral("考慮時間制限（一手単位）"));
        QVERIFY(moveTime);
        // The limits per move are displayed but cannot be changed here; the next checks read their
        // values from the disabled dropdowns.
        for (QComboBox* box : moveTime->findChildren<QComboBox*>())
            QVERIFY(!box->isEnabled());
        QCOMPARE(h.shown(QStringLiteral("firstMove")), QStringLiteral("5"));
        QCOMPARE(h.shown(QStringLiteral("otherMovesMax")), QStringLiteral("20"));
        h.frameButton(QStringLiteral("confirm"))->click();
        const auto out = h.outcome();
        QVERIFY(out && *out);
        // Exactly the entries that the mail room's case skips before it reads its additional ones.
        QCOMPARE((*out)->size(), std::size_t(37));
        QVERIFY(!(*out)->contains("absent_play"));
    }

    // Neither the conditions nor the kind says mail here; the room label alone has to bring the
    // mail items, the mail defaults and the additional entries.
    void theMailLobbyIsAMailRoom()
    {
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("メール対局室"), std::nullopt, std::nullopt);
        QVERIFY(h.item(QStringLiteral("対局中の不在（棄権負け）")));
        QVERIFY(h.item(QStringLiteral("対局時間の制限")));
        QVERIFY(!h.item(QStringLiteral("考慮時間制限（一手単位）")));
        h.screen->showTab(1);
        h.resetOf(QStringLiteral("持時間方式"))->click();
        // The item's reset uses the defaults of the room, not of the conditions passed in.
        QCOMPARE(h.shown(QStringLiteral("byoyomi")), QStringLiteral("60"));
        h.frameButton(QStringLiteral("confirm"))->click();
        const auto out = h.outcome();
        QVERIFY(out && *out);
        KV_COMPARE_JSON((*out)->at("max_games"), Json(30));
        for (const QString& key : absenceKeys)
            QVERIFY((*out)->contains(kvjson::fromQString(key)));
    }

    void choosingARangeOnNineteenLines()
    {
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("自由対局室"), 50, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        h.clickThroughWindow(h.frameButton(QStringLiteral("tab1")));
        QCOMPARE(h.screen->state().tab, 1);
        QVERIFY(h.item(QStringLiteral("対戦範囲")));
        QCOMPARE(h.find<QLabel>(QStringLiteral("komi0"))->text(), QStringLiteral("-3.0 目"));

        // Picking a range recomputes the stones: 20 ranks give 6 desired, 1 at least and 6 at
        // most, and the desired stones can then go no higher than 6.
        QVERIFY(h.choose(QStringLiteral("range"), QStringLiteral("20")));
        QCOMPARE(h.shown(QStringLiteral("handiDesired")), QStringLiteral("6"));
        QCOMPARE(h.shown(QStringLiteral("handiMin")), QStringLiteral("1"));
        QCOMPARE(h.shown(QStringLiteral("handiMax")), QStringLiteral("6"));
        QCOMPARE(h.items(QStringLiteral("handiDesired")), (QStringList{"1", "2", "3", "4", "5", "6"}));
        // 6 stones cover the 20 ranks; 1 stone leaves 20 ranks to komi, 3 points each.
        QCOMPARE(h.find<QLabel>(QStringLiteral("komi0"))->text(), QStringLiteral("6.0 目"));
        QCOMPARE(h.find<QLabel>(QStringLiteral("komi1"))->text(), QStringLiteral("-54.0 目"));
        QCOMPARE(h.find<QLabel>(QStringLiteral("komi2"))->text(), QStringLiteral("6.0 目"));

        QVERIFY(h.choose(QStringLiteral("handiMin"), QStringLiteral("3")));
        // Three stones leave 12 ranks to komi: 6 - 12 * 3 = -30. This label follows the minimum,
        // while komi0 follows the desired stones and komi2 the maximum.
        QCOMPARE(h.find<QLabel>(QStringLiteral("komi1"))->text(), QStringLiteral("-30.0 目"));

        h.clickThroughWindow(h.frameButton(QStringLiteral("confirm")));
        const auto out = h.outcome();
        QVERIFY(out && *out);
        const Json& conds = **out;
        // The 19-line values are returned twice, at the top level and under b19, and the two must
        // agree.
        for (const Json* board : {&conds, &conds.at("b19")}) {
            KV_COMPARE_JSON(board->at("range"), Json(20));
            KV_COMPARE_JSON(board->at("handi_desired"), Json(6));
            KV_COMPARE_JSON(board->at("handi_min"), Json(3));
            KV_COMPARE_JSON(board->at("handi_max"), Json(6));
        }
        KV_COMPARE_JSON(conds.at("max_handicap"), Json(6));
        // The other boards keep their own stones when the 19-line tab changes.
        KV_COMPARE_JSON(conds.at("b13").at("handi_max"), Json(5));
    }

    void rangeOnThirteenAndNineLines_data()
    {
        QTest::addColumn<int>("tab");
        // The number is the tab's index: 0 is the basic tab, 1 to 3 are the boards of 19, 13 and 9
        // lines.
        QTest::newRow("13") << 2;
        QTest::newRow("9") << 3;
    }
    void rangeOnThirteenAndNineLines()
    {
        QFETCH(int, tab);
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        h.screen->showTab(tab);
        QVERIFY(h.choose(QStringLiteral("range"), QStringLiteral("20")));
        // The same 20 ranks that give 6 stones on 19 lines give 3 on both smaller boards.
        QCOMPARE((QStringList{h.shown("handiDesired"), h.shown("handiMin"), h.shown("handiMax")}),
                 (QStringList{"3", "1", "3"}));
    }

    void withoutStonesTheHandicapIsClosed()
    {
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        h.screen->showTab(1);
        QVERIFY(h.choose(QStringLiteral("range"), QStringLiteral("0")));
        QCOMPARE((QStringList{h.shown("handiDesired"), h.shown("handiMin"), h.shown("handiMax")}),
                 (QStringList{"0", "0", "0"}));
        for (const char* name : {"handiDesired", "handiMin", "handiMax"})
            QVERIFY(!h.dropdown(QString::fromLatin1(name))->isEnabled());
        // With a range of 0 no rank is left to komi, so the base of 6 points stands alone.
        QCOMPARE(h.find<QLabel>(QStringLiteral("komi0"))->text(), QStringLiteral("6.0 目"));

        // The reset of the range brings back 36 and its stones.
        h.clickThroughWindow(h.resetOf(QStringLiteral("ハンデ")));
        // Resetting the handicap alone leaves 0 stones, because the stones depend on the range and
        // that is still 0.
        QCOMPARE(h.screen->state().cfg19.handiMax, 0);
        h.clickThroughWindow(h.resetOf(QStringLiteral("対戦範囲")));
        QCOMPARE((QStringList{h.shown("rangeMin"), h.shown("range")}), (QStringList{"0", "36"}));
        // 36 ranks bring 9 desired stones with bounds 1 and 9, so the handicap need not be reset a
        // second time.
        QCOMPARE((QStringList{h.shown("handiDesired"), h.shown("handiMin"), h.shown("handiMax")}),
                 (QStringList{"9", "1", "9"}));
    }

    void theDesiredStonesPullTheRange()
    {
        Json conds = setup_screen::defaultSetupConds();
        // Only the b19 entry is changed, so the tab has to read its stones from there and not from
        // the top level.
        conds["b19"]["handi_desired"] = 7;
        conds["b19"]["handi_min"] = 5;
        SetupHarness h(conds, QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        h.screen->showTab(1);
        // The maximum starts at the desired 7 stones.
        QCOMPARE(h.items(QStringLiteral("handiMax")), (QStringList{"7", "8", "9"}));
        QVERIFY(h.choose(QStringLiteral("handiDesired"), QStringLiteral("3")));
        // 3 lies below the stored minimum of 5, so the minimum comes down to 3. The maximum of 9
        // already covers it and stays.
        QCOMPARE((QStringList{h.shown("handiDesired"), h.shown("handiMin"), h.shown("handiMax")}),
                 (QStringList{"3", "3", "9"}));
    }

    // A stored value outside the regular steps is put at the head of its dropdown, so that opening
    // the screen does not alter it. A stored value that is one of the steps is not listed twice,
    // as the main time of 0 shows.
    void storedValuesShowFirst()
    {
        Json conds = setup_screen::defaultSetupConds();
        conds["interval"] = 6;
        conds["b19"]["think_time"] = 42;
        conds["b19"]["think_time_min"] = 33;
        conds["b19"]["main_time"] = 0;
        conds["b19"]["main_time_min"] = 0;
        SetupHarness h(conds, QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        QCOMPARE(h.items(QStringLiteral("interval")).mid(0, 3), (QStringList{"6", "0", "1"}));
        QCOMPARE(h.shown(QStringLiteral("interval")), QStringLiteral("6"));

        h.screen->showTab(1);
        QCOMPARE(h.items(QStringLiteral("thinkTime")).first(), QStringLiteral("42"));
        QCOMPARE(h.shown(QStringLiteral("thinkTime")), QStringLiteral("42"));
        // The stored 33 leads, then the steps of 5 up to 40, the last one not above the value of
        // 42. The maximum starts at 45, the first step above it.
        QCOMPARE(h.items(QStringLiteral("thinkTimeMin")),
                 (QStringList{"33", "0", "5", "10", "15", "20", "25", "30", "35", "40"}));
        QCOMPARE(h.items(QStringLiteral("thinkTimeMax")), (QStringList{"45", "50", "55", "60"}));
        QCOMPARE(h.items(QStringLiteral("mainMinutes")).mid(0, 3), (QStringList{"0", "5", "10"}));
        QCOMPARE(h.shown(QStringLiteral("mainMinutes")), QStringLiteral("0"));

        // Choosing a value widens its range.
        QVERIFY(h.choose(QStringLiteral("thinkTime"), QStringLiteral("25")));
        QCOMPARE(h.shown(QStringLiteral("thinkTimeMin")), QStringLiteral("25"));
        QVERIFY(h.choose(QStringLiteral("thinkTime"), QStringLiteral("60")));
        // The minimum stays at 25 from the previous pick: choosing a value widens the range but
        // does not narrow it again.
        QCOMPARE((QStringList{h.shown("thinkTimeMin"), h.shown("thinkTimeMax")}), (QStringList{"25", "60"}));
    }

    void theIntervalNoteAndTheStones()
    {
        Json conds = setup_screen::defaultSetupConds();
        conds["stone_mode"] = "free";
        SetupHarness h(conds, QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QVERIFY(intervalNoteShown(h));
        QVERIFY(h.choose(QStringLiteral("interval"), QStringLiteral("3")));
        QVERIFY(!intervalNoteShown(h));

        h.clickThroughWindow(h.find<QCheckBox>(QStringLiteral("stoneFixed")));
        QVERIFY(h.find<QCheckBox>(QStringLiteral("stoneFixed"))->isChecked());
        // The two check boxes act as an exclusive pair: setting one clears the other.
        QVERIFY(!h.find<QCheckBox>(QStringLiteral("stoneFree"))->isChecked());
        h.clickThroughWindow(h.frameButton(QStringLiteral("confirm")));
        const auto out = h.outcome();
        QVERIFY(out && *out);
        KV_COMPARE_JSON((*out)->at("stone_mode"), Json("fixed"));
        KV_COMPARE_JSON((*out)->at("interval"), Json(3));
    }

    void resetsOfTheBasicTab()
    {
        Json conds = setup_screen::defaultSetupConds();
        conds["size_priority"] = Json::array({13, 13, 13});
        SetupHarness h(conds, QStringLiteral("自由対局室"), 120, std::nullopt);
        QCOMPARE(h.shown(QStringLiteral("sizeFirst")), QStringLiteral("13路盤"));
        QCOMPARE(h.items(QStringLiteral("sizeSecond")), (QStringList{"19路盤", "13路盤", "9路盤"}));
        // The tab's reset and the item's reset lead to different orders: the tab's puts 9 lines
        // first for this rank of 120, the item's puts 19 lines first.
        h.frameButton(QStringLiteral("resetTab"))->click();
        QCOMPARE((QStringList{h.shown("sizeFirst"), h.shown("sizeSecond"), h.shown("sizeThird")}),
                 (QStringList{"9路盤", "13路盤", "19路盤"}));
        h.resetOf(QStringLiteral("碁盤サイズ"))->click();
        QCOMPARE((QStringList{h.shown("sizeFirst"), h.shown("sizeSecond"), h.shown("sizeThird")}),
                 (QStringList{"19路盤", "13路盤", "9路盤"}));
        // A size may be picked again although another place already holds it; 19 lines is first at
        // this point.
        QVERIFY(h.choose(QStringLiteral("sizeThird"), QStringLiteral("19路盤")));
        QCOMPARE(h.screen->state().sizeThird, 19);
    }

    void resetOfABoardTab()
    {
        Json conds = setup_screen::defaultSetupConds({.rank = std::nullopt, .mail = true});
        conds["b9"]["think_time"] = 15;
        SetupHarness h(conds, QStringLiteral("自由メール対局"), std::nullopt, QStringLiteral("free"));
        h.screen->showTab(3);
        QCOMPARE(h.shown(QStringLiteral("thinkTime")), QStringLiteral("15"));
        h.frameButton(QStringLiteral("resetTab"))->click();
        // The stored 15 gives way to the mail default of 60.
        QCOMPARE(h.shown(QStringLiteral("thinkTime")), QStringLiteral("60"));
        QCOMPARE(h.shown(QStringLiteral("byoyomi")), QStringLiteral("60"));
    }

    // Clicks are stopped by the content's transparency to the mouse. The dropdowns themselves stay
    // enabled, so a pick that arrives another way has to be refused by the screen.
    void viewOnlyChangesAndReturnsNothing()
    {
        Json conds = setup_screen::defaultSetupConds({.rank = 120});
        conds["b13"]["think_time"] = 15;
        SetupHarness h(conds, QStringLiteral("自由対局室"), 120, std::nullopt, true);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QVERIFY(h.content()->testAttribute(Qt::WA_TransparentForMouseEvents));

        h.clickThroughWindow(h.find<QRadioButton>(QStringLiteral("NHK方式を優先する")));
        h.clickThroughWindow(h.find<QCheckBox>(QStringLiteral("stoneFree")));
        h.clickThroughWindow(h.resetOf(QStringLiteral("碁盤サイズ")));
        QVERIFY(h.choose(QStringLiteral("interval"), QStringLiteral("5")));  // even a choice that gets through
        QCOMPARE(h.screen->state().timeChoice, 0);
        QVERIFY(!h.screen->state().stoneFree);
        // The default for rank 120; had the click on the item's reset got through, this would be
        // 19.
        QCOMPARE(h.screen->state().sizeFirst, 9);
        QCOMPARE(h.screen->state().interval, 0);
        // The dropdown must return to the state's value too, or it would display a choice that was
        // not taken.
        QCOMPARE(h.shown(QStringLiteral("interval")), QStringLiteral("0"));

        // The tabs still switch; 初期設定 does nothing.
        h.clickThroughWindow(h.frameButton(QStringLiteral("tab2")));
        QCOMPARE(h.screen->state().tab, 2);
        QVERIFY(h.item(QStringLiteral("持時間方式")));
        h.clickThroughWindow(h.frameButton(QStringLiteral("resetTab")));
        QCOMPARE(h.screen->state().cfg13.thinkTime, 15);
        QCOMPARE(h.shown(QStringLiteral("thinkTime")), QStringLiteral("15"));

        h.clickThroughWindow(h.frameButton(QStringLiteral("confirm")));
        const auto out = h.outcome();
        QVERIFY(out);
        // Confirm closes the screen as usual but gives no conditions, so the caller sees the same
        // result as after a cancel.
        QVERIFY(!*out);
        // Only the pointer is compared, so this holds whether or not the page still exists.
        QVERIFY(!h.navigator.pages().contains(h.screen));
    }

    void theOtherWaysOutGiveNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("設定取消") << "cancel";
        QTest::newRow("close box") << "close";
    }
    void theOtherWaysOutGiveNothing()
    {
        QFETCH(QString, button);
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        // A change is made first, so that the empty result shows it was dropped.
        QVERIFY(h.choose(QStringLiteral("interval"), QStringLiteral("5")));
        h.clickThroughWindow(h.frameButton(button));
        const auto out = h.outcome();
        QVERIFY(out);
        QVERIFY(!*out);
        QCOMPARE(h.navigator.pages().size(), 1);
    }

    void theGivenMapIsNotChanged()
    {
        const Json conds = setup_screen::defaultSetupConds();
        // The serialised bytes also reveal a change in the order of the entries, not only in their
        // values.
        const QByteArray before = kvjson::dumpBytes(conds);
        SetupHarness h(conds, QStringLiteral("自由対局室"), std::nullopt, std::nullopt);
        h.screen->showTab(1);
        QVERIFY(h.choose(QStringLiteral("range"), QStringLiteral("4")));
        h.frameButton(QStringLiteral("confirm"))->click();
        QCOMPARE(kvjson::dumpBytes(conds), before);
        const auto out = h.outcome();
        QVERIFY(out && *out);
        KV_COMPARE_JSON((*out)->at("range"), Json(4));
    }

    // In a narrow window the rows keep their parts side by side as in a wide one (the
    // radio groups' two columns, the reset marks at the rows' right end): the tab's
    // content keeps its width and scrolls sideways, every choice whole.
    void rowsKeepTheirPartsInANarrowWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
        QTest::newRow("560") << 560;
    }
    void rowsKeepTheirPartsInANarrowWindow()
    {
        QFETCH(int, width);
        SetupHarness h(setup_screen::defaultSetupConds(), QStringLiteral("交遊対局室"), 50, std::nullopt);
        h.navigator.resize(width, 900);
        h.screen->showTab(0);
        // The new width reaches the rows only once the pending layout events have run.
        spinEvents();
        QWidget* content = h.content();
        // Positions are taken relative to the content, so scrolling has no effect on them.
        const auto at = [content](QWidget* w) { return QRect(w->mapTo(content, QPoint(0, 0)), w->size()); };
        const auto radio = [content](const QString& text) -> QRadioButton* {
            for (QRadioButton* r : content->findChildren<QRadioButton*>())
                if (r->text() == text)
                    return r;
            return nullptr;
        };
        QRadioButton* first = radio(QStringLiteral("持ち時間方式を指定する"));
        QRadioButton* second = radio(QStringLiteral("NHK方式を指定する"));
        QRadioButton* third = radio(QStringLiteral("持ち時間方式を優先する"));
        QVERIFY(first && second && third);
        QCOMPARE(at(third).top(), at(first).top());
        QVERIFY(at(third).left() > at(first).right());
        // The first and third choices share a row in two columns, and the second stands under the
        // first.
        QVERIFY(at(second).top() > at(first).bottom());
        QCOMPARE(at(second).left(), at(first).left());
        QSet<int> markRight;
        for (SetupFaceButton* mark : h.content()->findChildren<SetupFaceButton*>(QStringLiteral("reset")))
            if (mark->isVisible())
                markRight.insert(at(mark).right());
        // One distinct right edge means that the marks line up; the count also fails if no mark is
        // visible.
        QCOMPARE(markRight.size(), 1);
        for (QAbstractButton* choice : h.content()->findChildren<QAbstractButton*>())
            if (choice->isVisible() && (qobject_cast<QCheckBox*>(choice) || qobject_cast<QRadioButton*>(choice)))
                QVERIFY2(choice->width() >= choice->sizeHint().width(), qPrintable(choice->text()));
        // Qt places the widget of a scroll area inside its viewport, so the area itself is two
        // parents up.
        auto* scroll = qobject_cast<QScrollArea*>(h.content()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // A wide window may need no sideways scrolling. Otherwise the bar has to reach exactly the
        // hidden part: content 900 wide in a viewport of 560 would give a maximum of 340.
        if (h.content()->width() > scroll->viewport()->width())
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), h.content()->width() - scroll->viewport()->width());
    }

    void aChangeKeepsTheScrollPosition()
    {
        SetupHarness h(setup_screen::defaultSetupConds({.rank = std::nullopt, .mail = true}), friendlyLabel, std::nullopt,
                       QStringLiteral("friendly"));
        // Low enough that the tab does not fit and the bar has somewhere to go.
        h.navigator.resize(1000, 420);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QScrollBar* bar = h.screen->findChild<QScrollArea*>()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QVERIFY(h.choose(QStringLiteral("interval"), QStringLiteral("2")));
        // Compared with the maximum as it is now: an interval of 2 removes the note shown at 0,
        // which can change the height of the content.
        QCOMPARE(bar->value(), bar->maximum());
        // Without this the check above would also pass if both values had fallen to 0.
        QVERIFY(bar->value() > 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc code has to be included after its
// definition.
KORVANE_TEST(TestSetupScreen)
#include "test_setup_screen.moc"
