/*
 * Drives a settings screen in a shown window with simulated clicks and combo choices, then
 * compares three places: the screen's working copy, the live settings from gEnvSettings() and the
 * JSON text in local storage. Before each test a StoreSandbox is set up, a small object is stored
 * and its owner is bound, so the live settings start from that text. A test then builds a
 * SettingsHarness, edits, and presses confirm, cancel or close; the answer arrives through the
 * pending result of the push. Widgets are looked up by object name, and many of those names are
 * the Japanese labels themselves.
 */
#include "support/settle.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/settings/my_page_tab.h"
#include "ui/settings/settings_items.h"
#include "ui/settings/settings_screen.h"
#include "ui/setup/setup_widgets.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/env_settings_global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

const QString kOwner = QStringLiteral("太郎");
// The part after the colon is the same text as kOwner. The seed in init() and the reads in
// stored() use this key while binding uses kOwner, so the two must change together.
const QString kStoreKey = QStringLiteral("kv_env_settings:太郎");
// Item names are matched exactly, line break included, because item() hands them to findChild() as
// object names.
const QString kGuideItem = QStringLiteral("検討案内画面\n（観戦時）");
const QString kTextItem = QStringLiteral("文章スタンス\n文章モード");

}  // namespace

// Named, as the tests' lambdas hold it.
namespace settings_screen_test {

// The settings screen above a first page, in a window of its own.
struct SettingsHarness {
    KvNavigator navigator;
    // A plain pointer the harness never deletes; the constructor hands the page to
    // navigator.push().
    SettingsScreen* screen = nullptr;
    Pending<std::optional<GameEnvSettings>> result;

    // The plain page goes in first, so the settings page has one beneath it to return to. The
    // screen is built from gEnvSettings() at this moment, so a test that wants other stored values
    // must store and bind them before it creates the harness.
    explicit SettingsHarness(int width = 900, int height = 800)
    {
        navigator.resize(width, height);
        navigator.push(new KvPage);
        screen = new SettingsScreen(gEnvSettings(), std::nullopt);
        // Passed as a KvPageOf<GameEnvSettings>, the page is pushed with a typed answer, and that
        // pending answer is what outcome() reads later.
        result = navigator.push(static_cast<KvPageOf<GameEnvSettings>*>(screen));
        navigator.show();
    }

    QWidget* content() const { return screen->tabContent(); }
    template <class W>
    W* find(const QString& name) const
    {
        // Looks at any depth, but only below the current tabContent(), and gives null when the
        // name is not there. Select the tab first when a widget belongs to another one.
        return content()->findChild<W*>(name);
    }
    QWidget* item(const QString& label) const { return find<QWidget>(label); }
    // The reset marks share one object name, so the search starts from the item's own row; started
    // from the whole tab it could return the mark of another item.
    SetupFaceButton* resetOf(const QString& label) const
    {
        QWidget* row = item(label);
        return row ? row->findChild<SetupFaceButton*>(QStringLiteral("reset")) : nullptr;
    }
    // Searches the whole screen instead of the tab's content, for the buttons around it such as
    // confirm, cancel, close, resetTab and the tab buttons.
    SetupFaceButton* frameButton(const QString& name) const { return screen->findChild<SetupFaceButton*>(name); }
    // The press goes to the top-level window at the widget's centre, not to the widget itself, so
    // Qt finds the receiver as it does for a real mouse and a disabled widget stays inert.
    // windowHandle() exists only once the window has been created, which show() in the constructor
    // sees to.
    void click(QWidget* widget) const
    {
        QVERIFY(widget);
        const QPoint at = widget->mapTo(navigator.window(), widget->rect().center());
        QTest::mouseClick(navigator.window()->windowHandle(), Qt::LeftButton, {}, at);
    }
    QStringList items(const QString& name) const
    {
        QStringList texts;
        if (auto* box = find<QComboBox>(name))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        return texts;
    }
    QString shown(const QString& name) const
    {
        auto* box = find<QComboBox>(name);
        // The dash stands for a missing box, so a comparison fails with a readable text instead of
        // following a null pointer.
        return box ? box->currentText() : QStringLiteral("-");
    }
    bool choose(const QString& name, const QString& text) const
    {
        auto* box = find<QComboBox>(name);
        const int index = box ? box->findText(text) : -1;
        // A missing box also ends up as index -1, so the first test keeps isEnabled() from being
        // called on null. A disabled box is refused, as it would refuse a user.
        if (index < 0 || !box->isEnabled())
            return false;
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so the signal is sent by hand to make this count as one.
        emit box->activated(index);
        return true;
    }
    // The outer optional tells whether an answer has come, the inner one whether it carries
    // settings. Cancel gives a filled outer with an empty inner; confirm fills both.
    std::optional<std::optional<GameEnvSettings>> outcome() const { return settled(result); }
};

}  // namespace settings_screen_test

namespace {

using settings_screen_test::SettingsHarness;

// Settings are compared through the text they would be saved as. That covers the saved fields in
// one comparison and can be held directly against stored().
QByteArray storedSettings(const GameEnvSettings& s)
{
    return kvjson::dumpBytes(envSettingsToSave(s));
}

}  // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StoreSandbox> _box;

    // The owner's stored object, as text; empty when none.
    QString stored() const { return DesktopLocalStorage::value(kStoreKey).value_or(QString()); }

    // Edits five fields across the study and board tabs, by combo box, radio button and colour
    // tile, so that a later confirm or cancel has something to keep or drop from both. The board
    // widgets are looked up only after selectTab(), and the board tab is still selected on return.
    void changeSeveral(SettingsHarness& h)
    {
        QVERIFY(h.choose(QStringLiteral("replaySpeed"), QStringLiteral("4.0")));
        QVERIFY(h.choose(QStringLiteral("kentouUpper"), QStringLiteral("5")));
        h.click(h.find<QRadioButton>(QStringLiteral("質問")));
        h.screen->selectTab(SettingsScreen::board);
        h.click(h.find<QRadioButton>(QStringLiteral("895*940")));
        h.click(h.find<BoardColourTile>(QStringLiteral("colour3")));
        // The picks as numbers: 質問 is stance 2, 895*940 is boardSize 4 and colour3 is boardColor
        // 3. The screen started from speed 1.0, upper limit 18 and colour 0, so the edits are real
        // changes.
        QCOMPARE(h.screen->workingCopy().replaySpeed, 4.0);
        QCOMPARE(h.screen->workingCopy().kentouUpper, 5);
        QCOMPARE(h.screen->workingCopy().stance, 2);
        QCOMPARE(h.screen->workingCopy().boardSize, 4);
        QCOMPARE(h.screen->workingCopy().boardColor, 3);
    }

private slots:
    // The order counts: the sandbox comes before the seed, and the seed before the binding that
    // reads it. The seed's mode 2 and boardColor 0 differ from the defaults 0 and 1, so a test can
    // tell a loaded value from a reset one. Fields left out of the seed, such as replaySpeed,
    // start at their defaults.
    void init()
    {
        _box = std::make_unique<StoreSandbox>();
        DesktopLocalStorage::setValue(kStoreKey, QStringLiteral(R"({"mode":2,"boardColor":0,"ver":299})"));
        bindEnvSettingsOwner(kOwner);
    }
    void cleanup()
    {
        // The owner is replaced while the sandbox still stands; only then is the box dropped.
        bindEnvSettingsOwner(QString());
        _box.reset();
    }

    void startsOnTheStudyTabWithTheLiveSettings()
    {
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QCOMPARE(h.screen->selectedTab(), int(SettingsScreen::study));
        QVERIFY(h.item(QStringLiteral("棋譜自動再生")));
        QCOMPARE(h.shown(QStringLiteral("replaySpeed")), QStringLiteral("1.0"));
        QCOMPARE(h.items(QStringLiteral("replaySpeed")),
                 (QStringList{"1.0", "1.5", "2.0", "2.5", "3.0", "4.0", "5.0", "6.0"}));
        QCOMPARE(h.items(QStringLiteral("moveInvalidSec")),
                 (QStringList{"0.15", "0.2", "0.25", "0.3", "0.4", "0.5", "0.6", "0.7"}));
        // Nineteen entries from 0 on, with 18 shown because the seed does not set this field.
        QCOMPARE(h.items(QStringLiteral("kentouUpper")).size(), 19);
        QCOMPARE(h.items(QStringLiteral("kentouUpper")).first(), QStringLiteral("0"));
        QCOMPARE(h.shown(QStringLiteral("kentouUpper")), QStringLiteral("18"));
        // Seconds are listed with two digits, so 3 appears as 03.
        QCOMPARE(h.items(QStringLiteral("guideAutoEndSec")), (QStringList{"03", "04", "05", "06", "07", "08", "09", "10"}));
        QVERIFY(h.find<QRadioButton>(QStringLiteral("主語自動"))->isChecked());

        // The selected tab is drawn inverted.
        h.click(h.frameButton(QStringLiteral("tab2")));
        QCOMPARE(h.screen->selectedTab(), int(SettingsScreen::myPage));
        QVERIFY(h.screen->myPageTab()->isVisible());
        h.click(h.frameButton(QStringLiteral("tab1")));
        QVERIFY(h.item(QStringLiteral("碁盤と碁石")));
        // Tile 0 is the seeded colour; the default would be tile 1, so this shows that the stored
        // value reached the screen.
        QVERIFY(h.find<BoardColourTile>(QStringLiteral("colour0"))->isChosen());
        QVERIFY(!h.find<BoardColourTile>(QStringLiteral("colour1"))->isChosen());
    }

    // The row name is what the button shows, the column its object name, which frameButton() looks
    // up.
    void cancelAndCloseChangeNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("設定取消") << "cancel";
        QTest::newRow("✕") << "close";
    }
    void cancelAndCloseChangeNothing()
    {
        QFETCH(QString, button);
        // Snapshots of the two places a confirm would write, taken before the screen exists, so
        // that the edits below cannot slip into them.
        const QString before = stored();
        const QByteArray live = storedSettings(gEnvSettings());
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        changeSeveral(h);
        h.click(h.frameButton(button));
        const auto out = h.outcome();
        QVERIFY(out);
        QVERIFY(!*out);
        QCOMPARE(storedSettings(gEnvSettings()), live);
        QCOMPARE(stored(), before);
    }

    void confirmWritesTheLiveSettingsAndStoresThem()
    {
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        GameEnvSettings& live = gEnvSettings();
        changeSeveral(h);
        h.click(h.frameButton(QStringLiteral("confirm")));
        const auto out = h.outcome();
        QVERIFY(out && *out);
        QCOMPARE((*out)->boardSize, 4);
        // The address is compared as well as the values: confirm must write into the existing
        // object, so that a reference taken earlier, like live, sees the new settings.
        QCOMPARE(&gEnvSettings(), &live);
        QCOMPARE(live.replaySpeed, 4.0);
        QCOMPARE(live.stance, 2);
        QCOMPARE(live.mode, 2);  // untouched, as stored
        QCOMPARE(stored().toUtf8(), storedSettings(live));
    }

    // Settings confirmed while the store's file cannot be read for a moment (a scanner
    // holds it) are not lost: they are kept beside the store when the program leaves with
    // the file still unreadable, and the next start reads them and writes them into it.
    void confirmedWhileTheStoreCannotBeReadHoldsAtTheNextStart()
    {
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        changeSeveral(h);
        // Blocked only after the screen is built and edited, so the loading went normally and just
        // the confirm meets the unreadable store.
        QVERIFY(_box->blockStore());
        h.click(h.frameButton(QStringLiteral("confirm")));
        QVERIFY(h.outcome());
        const QByteArray confirmed = storedSettings(gEnvSettings());
        // Plays the moment the program leaves. It must run before unblockStore(), or the settings
        // would not have to be kept beside the store.
        QCOMPARE(desktop_store_3093::_writePending(), 0);
        QVERIFY(_box->unblockStore());

        // Read afresh, as the login of the next start binds the member.
        bindEnvSettingsOwner(QString());
        bindEnvSettingsOwner(kOwner);
        QCOMPARE(storedSettings(gEnvSettings()), confirmed);
        // The next start, a process of its own.
        QProcess start;
        // The helper gets the owner as an argument and is expected to print that owner's settings
        // in their saved form. Its output is trimmed and then compared byte for byte.
        start.start(StoreSandbox::helper(), {QStringLiteral("start"), kOwner});
        QVERIFY(start.waitForFinished(30000));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.readAllStandardOutput().trimmed(), confirmed);
        QCOMPARE(stored().toUtf8(), confirmed);
    }

    void resetAllThenCancelChangesNothing()
    {
        const QString before = stored();
        SettingsHarness h;
        h.click(h.frameButton(QStringLiteral("resetTab")));
        // The seed's mode 2 becomes 0 in the working copy alone; the live value stays 2 because
        // nothing has been confirmed.
        QCOMPARE(h.screen->workingCopy().mode, 0);
        QCOMPARE(gEnvSettings().mode, 2);
        h.click(h.frameButton(QStringLiteral("cancel")));
        QVERIFY(h.outcome());
        QCOMPARE(gEnvSettings().mode, 2);
        QCOMPARE(stored(), before);
    }

    void resetAllThenConfirmStoresTheDefaults()
    {
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        changeSeveral(h);
        // Pressed with the board tab selected, yet the study tab's values must fall back too: the
        // checks below compare the whole object with a default one.
        h.click(h.frameButton(QStringLiteral("resetTab")));
        h.click(h.frameButton(QStringLiteral("confirm")));
        QVERIFY(h.outcome());
        QCOMPARE(stored().toUtf8(), storedSettings(GameEnvSettings()));
        QCOMPARE(storedSettings(gEnvSettings()), storedSettings(GameEnvSettings()));
    }

    void storedValuesOutsideTheListsShowFirst()
    {
        DesktopLocalStorage::setValue(kStoreKey, QStringLiteral(R"({"guideAutoEndSec":12,"moveInvalidSec":1.0,"replaySpeed":0.75})"));
        // init() has already bound the owner to its own seed, so it is bound again to read the
        // text just stored.
        bindEnvSettingsOwner(kOwner);
        SettingsHarness h;
        // A stored value that is not in the list goes in front of it and is selected: 12 stands
        // before 03.
        QCOMPARE(h.items(QStringLiteral("guideAutoEndSec")),
                 (QStringList{"12", "03", "04", "05", "06", "07", "08", "09", "10"}));
        QCOMPARE(h.shown(QStringLiteral("guideAutoEndSec")), QStringLiteral("12"));
        // The number format differs between the boxes: 1.0 is shown as 1 here, while the replay
        // speed list writes 1.0.
        QCOMPARE(h.items(QStringLiteral("moveInvalidSec")).first(), QStringLiteral("1"));
        QCOMPARE(h.shown(QStringLiteral("moveInvalidSec")), QStringLiteral("1"));
        QCOMPARE(h.shown(QStringLiteral("replaySpeed")), QStringLiteral("0.75"));
        // Choosing a listed value leaves the odd one behind.
        QVERIFY(h.choose(QStringLiteral("guideAutoEndSec"), QStringLiteral("05")));
        QCOMPARE(h.items(QStringLiteral("guideAutoEndSec")).first(), QStringLiteral("03"));
    }

    void theInvitationTickGreysTheAutoEnd()
    {
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        // The tick and the guideAutoEnd radio button exclude each other: setting one clears the
        // other, and the seconds box and the two answer buttons are enabled only with the latter.
        h.click(h.find<QCheckBox>(QStringLiteral("観戦時の検討案内画面を起動させない")));
        QVERIFY(h.screen->workingCopy().guideDisabled);
        QVERIFY(!h.find<QRadioButton>(QStringLiteral("guideAutoEnd"))->isChecked());
        QVERIFY(!h.find<QComboBox>(QStringLiteral("guideAutoEndSec"))->isEnabled());
        auto* accept = h.find<QRadioButton>(QStringLiteral("自動終了の際は承諾にする"));
        auto* decline = h.find<QRadioButton>(QStringLiteral("自動終了の際は辞退にする"));
        QVERIFY(!accept->isEnabled() && !decline->isEnabled());
        // A click on the greyed button must do nothing, so the deny flag keeps its starting value,
        // true.
        h.click(accept);
        QVERIFY(h.screen->workingCopy().guideAutoEndDeny);

        h.click(h.find<QRadioButton>(QStringLiteral("guideAutoEnd")));
        QVERIFY(!h.screen->workingCopy().guideDisabled);
        QVERIFY(!h.find<QCheckBox>(QStringLiteral("観戦時の検討案内画面を起動させない"))->isChecked());
        QVERIFY(h.find<QComboBox>(QStringLiteral("guideAutoEndSec"))->isEnabled());
        // The same click as before, now on an enabled button, turns the flag to false.
        h.click(h.find<QRadioButton>(QStringLiteral("自動終了の際は承諾にする")));
        QVERIFY(!h.screen->workingCopy().guideAutoEndDeny);
        QVERIFY(!h.find<QRadioButton>(QStringLiteral("自動終了の際は辞退にする"))->isChecked());
    }

    // Edits several items first and then resets them one at a time, checking after each reset that
    // the edits of the others are still there.
    void eachResetMarkResetsOnlyItsItem()
    {
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        QVERIFY(h.choose(QStringLiteral("replaySpeed"), QStringLiteral("3.0")));
        QVERIFY(h.choose(QStringLiteral("moveInvalidSec"), QStringLiteral("0.5")));
        h.click(h.find<QCheckBox>(QStringLiteral("観戦時の検討案内画面を起動させない")));
        h.click(h.find<QCheckBox>(QStringLiteral("率直な語調")));
        h.click(h.find<QRadioButton>(QStringLiteral("明言")));

        h.click(h.resetOf(kGuideItem));
        // s is a copy of this moment, so it has to be fetched again after each further click.
        GameEnvSettings s = h.screen->workingCopy();
        QVERIFY(!s.guideDisabled && s.guideAutoEndSec == 3 && s.guideAutoEndDeny);
        QCOMPARE(s.replaySpeed, 3.0);
        QVERIFY(s.stancePlain);

        h.click(h.resetOf(kTextItem));
        s = h.screen->workingCopy();
        QCOMPARE(s.stance, 1);
        QVERIFY(!s.stancePlain);
        // The text item covers the mode as well as the stance, so its mark also takes the seeded
        // mode 2 back to 0.
        QCOMPARE(s.mode, 0);
        QCOMPARE(s.moveInvalidSec, 0.5);

        h.click(h.resetOf(QStringLiteral("着手機能")));
        QCOMPARE(h.screen->workingCopy().moveInvalidSec, 0.3);
        QCOMPARE(h.screen->workingCopy().replaySpeed, 3.0);

        h.screen->selectTab(SettingsScreen::board);
        h.click(h.find<QRadioButton>(QStringLiteral("美麗の碁盤と碁石を使う（碁盤サイズ選択による固定）")));
        h.click(h.find<QRadioButton>(QStringLiteral("558*586")));
        h.click(h.resetOf(QStringLiteral("碁盤サイズ\n（美麗碁盤）")));
        QCOMPARE(h.screen->workingCopy().boardSize, 1);
        // The stone choice belongs to another item, so neither the size's mark nor the colour's
        // may change it.
        QCOMPARE(h.screen->workingCopy().boardStone, 1);
        h.click(h.resetOf(QStringLiteral("碁盤色\n（美麗碁盤）")));
        // No tile was clicked in this test; the reset takes the seeded colour 0 to the default 1.
        QCOMPARE(h.screen->workingCopy().boardColor, 1);
        QCOMPARE(h.screen->workingCopy().boardStone, 1);
    }

    void boardSizesInTwoRows()
    {
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        h.screen->selectTab(SettingsScreen::board);
        // y() and x() are relative to the parent widget, so these comparisons hold only while the
        // four buttons share one parent.
        const auto top = [&](const char* label) { return h.find<QRadioButton>(QString::fromLatin1(label))->y(); };
        QCOMPARE(top("558*586"), top("717*755"));
        QCOMPARE(top("796*838"), top("895*940"));
        QVERIFY(top("796*838") > top("558*586"));
        QCOMPARE(h.find<QRadioButton>(QStringLiteral("796*838"))->x(), h.find<QRadioButton>(QStringLiteral("558*586"))->x());
    }

    void colourTilesFallBackToTheirColours()
    {
        QCOMPARE(BoardColourTile::fallbackColour(0), QColor::fromRgba(0xFFE0A96D));
        QCOMPARE(BoardColourTile::fallbackColour(3), QColor::fromRgba(0xFFF3DEB3));
        SettingsHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        h.screen->selectTab(SettingsScreen::board);
        // Clicks the radio button inside the tile, where changeSeveral() clicks the tile's centre;
        // both ways must choose the colour.
        h.click(h.find<BoardColourTile>(QStringLiteral("colour2"))->findChild<QRadioButton*>(QStringLiteral("radio")));
        QCOMPARE(h.screen->workingCopy().boardColor, 2);
        QVERIFY(h.find<BoardColourTile>(QStringLiteral("colour2"))->isChosen());
    }

    void narrowWindowsPutLabelsAbove_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("folded");
        QTest::newRow("wide") << 900 << false;
        QTest::newRow("narrow") << 440 << true;
    }
    void narrowWindowsPutLabelsAbove()
    {
        QFETCH(int, width);
        QFETCH(bool, folded);
        // The limit itself: 479 folds and 480 does not. The window widths of the two rows, 900 and
        // 440, lie on either side of it.
        QVERIFY(settings_items::settingsFoldItem348(479));
        QVERIFY(!settings_items::settingsFoldItem348(480));
        SettingsHarness h(width, 800);
        QVERIFY(QTest::qWaitForWindowExposed(&h.navigator));
        // Polled, since the fold may follow the window's layout with some delay.
        QTRY_COMPARE(h.screen->folded(), folded);
        for (int tab : {int(SettingsScreen::study), int(SettingsScreen::board)}) {
            h.screen->selectTab(tab);
            const QList<QWidget*> items = {h.item(QStringLiteral("棋譜自動再生")), h.item(QStringLiteral("碁盤と碁石"))};
            for (QWidget* item : items) {
                if (!item)
                    continue;
                auto* label = item->findChild<QLabel*>(QStringLiteral("itemLabel"));
                auto* mark = item->findChild<SetupFaceButton*>(QStringLiteral("reset"));
                QVERIFY(label && mark);
                // Folded, the label stands above everything else of the item.
                QWidget* controls = nullptr;
                // Whatever direct child is neither the label nor the mark counts as the controls;
                // with several, the last one found is used.
                for (QWidget* child : item->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (child != label && child != mark)
                        controls = child;
                QVERIFY(controls);
                // Comparing with folded checks both directions: the label must end above the
                // controls in the narrow window and must not in the wide one.
                QCOMPARE(label->geometry().bottom() < controls->geometry().top(), folded);
                QCOMPARE(mark->geometry().bottom() < controls->geometry().top(), folded);
            }
        }
    }
};

// The class has Q_OBJECT in a source file, so its moc output is included below, after the full
// class definition.
KORVANE_TEST(TestSettingsScreen)
#include "test_settings_screen.moc"
