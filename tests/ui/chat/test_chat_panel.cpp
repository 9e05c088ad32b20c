/*
 * Drives a ChatPanel inside a real navigator and checks what it shows, keeps and hands out through
 * its callbacks. PanelRig sets this up: it pushes a page with the panel, applies the arguments
 * with recording callbacks of its own, and lets the event loop settle. Lines reach the panel
 * through incoming, mostly as events built by panelLine, or through say, which enters text and
 * presses Return. Tests then read the entries, the rows of a tab, the snack bar or the clipboard.
 * The chat font size is shared between panels, so the test that changes it ends by choosing the
 * normal size again.
 */
#include "net/lobby/chat_event.h"
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "support/yardstick.h"
#include "ui/chat/chat_line_view.h"
#include "ui/chat/chat_menu_button.h"
#include "ui/chat/chat_panel.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "ui/frame/kv_snack_bar.h"
#include "util/chat/chat_font_349.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using chat_panel::ChatPartner;

namespace {

// The scope decides the tab: "all" for the room, "designate" for a designated line. The uid is
// made from the name, so lines from the same name share one author and none collides with the
// rig's own "u1".
ChatEvent panelLine(const QString& name, const QString& text, bool designated = false, bool mine = false)
{
    ChatEvent e;
    e.kind = QStringLiteral("chat");
    e.name = name;
    e.text = text;
    e.scope = designated ? QStringLiteral("designate") : QStringLiteral("all");
    e.mine = mine;
    e.uid = QStringLiteral("u-") + name;
    return e;
}

// Counts what redraws or lays out a widget and everything in it.
class ShownWork : public QObject {
public:
    // The filter goes on the widgets that exist at this moment; children created later are not
    // watched. Build it after the panel has settled, or events left over from the setup are
    // counted too.
    explicit ShownWork(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::LayoutRequest:
        case QEvent::FontChange:
        case QEvent::Resize:
            ++events;
            break;
        default:
            break;
        }
        // False passes the event on, so counting does not alter what the widgets do.
        return false;
    }
};

}  // namespace

// Named, as the test class uses them in lambdas.
namespace chat_panel_test {

// A page holding one chat panel, with what the panel handed out.
class PanelHost : public KvPage {
public:
    PanelHost()
    {
        // The layout belongs to the page and makes the panel its child, so the panel is destroyed
        // with the page.
        auto* column = new QVBoxLayout(this);
        panel = new ChatPanel;
        column->addWidget(panel);
    }
    ChatPanel* panel;
};

// The callbacks set in apply capture this, so a rig must stay at its address for as long as its
// panel can call back. Tests construct it in place and pass it on by reference.
struct PanelRig {
    std::unique_ptr<KvNavigator> navigator = std::make_unique<KvNavigator>();
    PanelHost* host = new PanelHost;
    QList<std::pair<QString, QList<ChatPartner>>> sent;
    int rings = 0;
    int clears = 0;
    QList<KvReportPick> reports;
    // Stays open until a test resolves it, which lets a test look at the panel while a report is
    // still under way.
    Promise<bool> reportAnswer;

    // The page is pushed and shown before the arguments go in, so the panel receives them while on
    // screen, as it does on a later refresh.
    explicit PanelRig(ChatPanelArgs args = base())
    {
        navigator->resize(520, 420);
        navigator->push(host);
        navigator->show();
        apply(std::move(args));
        spinEvents();
    }
    static ChatPanelArgs base()
    {
        ChatPanelArgs args;
        args.myName = QStringLiteral("太郎");
        args.myUid = QStringLiteral("u1");
        args.room = QStringLiteral("公式対局室");
        return args;
    }
    // Overwrites the four callbacks, so whatever the caller put there is lost. The closures are
    // new on every call, which is why a repeated apply also stands for a refresh with equal data
    // but different callbacks.
    void apply(ChatPanelArgs args)
    {
        args.onSend = [this](const QString& text, const QList<ChatPartner>& to) { sent.append({text, to}); };
        args.onDesignatedLine = [this] { ++rings; };
        args.onClearDesignation = [this] { ++clears; };
        args.onReport = [this](const KvReportPick& pick) {
            reports.append(pick);
            return reportAnswer.pending();
        };
        panel()->setArgs(std::move(args));
    }
    ChatPanel* panel() const { return host->panel; }
    // Replaces whatever was in the input, then sends by the Return key rather than by calling
    // send, so the key handling is covered as well.
    void say(const QString& text)
    {
        panel()->input()->setText(text);
        QTest::keyClick(panel()->input(), Qt::Key_Return);
        spinEvents();
    }
    QString snack() const { return navigator->snackBar()->currentText(); }
    // Gives the lines that belong to a tab whether or not that tab is in front: rowsOf yields
    // indices into the entries, and lineText turns each entry into its displayed text.
    QStringList shown(bool designate) const
    {
        QStringList lines;
        for (const qsizetype entry : panel()->rowsOf(designate))
            lines << panel()->lineText(panel()->entries().at(entry));
        return lines;
    }
    // The tab is chosen first because shownList is the list in front. The click goes to the
    // viewport, since the line's rectangle is in viewport coordinates.
    void tapLine(bool designate, int row)
    {
        panel()->chooseTab(designate);
        ChatLineView* list = panel()->shownList();
        const QRect rect = list->lineRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Triggers by the action's data, not its label, and does not need the menu to be open. A value
    // that no action carries triggers nothing, so the failure shows in the check that follows.
    static void choose(QMenu* menu, const QString& value)
    {
        for (QAction* action : menu->actions())
            if (action->data().toString() == value)
                action->trigger();
    }
};

}  // namespace chat_panel_test

using chat_panel_test::PanelRig;

class TestChatPanel : public QObject {
    Q_OBJECT
private slots:
    void roomAndDesignatedLinesGoToTheirTabs()
    {
        PanelRig rig;
        QVERIFY(!rig.panel()->designateMode());
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("こんにちは")));
        QCOMPARE(rig.shown(false), QStringList{"花子：こんにちは"});
        QCOMPARE(rig.rings, 0);

        rig.panel()->incoming(panelLine(QStringLiteral("次郎"), QStringLiteral("内緒です"), true));
        // The designated line does not show among the room's; the panel turns to "指定".
        QCOMPARE(rig.shown(false), QStringList{"花子：こんにちは"});
        QCOMPARE(rig.shown(true), QStringList{"次郎の指定：内緒です"});
        QVERIFY(rig.panel()->designateMode());
        QCOMPARE(rig.rings, 1);
        // The list in front holds just the designated line: one row, although two entries are kept
        // by now.
        QCOMPARE(rig.panel()->shownList()->lines()->rowCount(), 1);

        // The echo of the member's own line adds nothing.
        rig.panel()->incoming(panelLine(QStringLiteral("太郎"), QStringLiteral("やあ"), false, true));
        QCOMPARE(rig.panel()->entries().size(), 2);
    }

    // Names and texts come from other members, so markup has to appear literally. A line break
    // becomes ↵ and the right-to-left override U+202E becomes a visible [U+202E], so neither can
    // break or reorder the line.
    void linesAreShownAsTyped()
    {
        PanelRig rig;
        rig.panel()->incoming(panelLine(QStringLiteral("<i>花子</i>"), QStringLiteral("<b>太字</b>\n二行目\u202E逆")));
        const ChatLineModel* lines = rig.panel()->shownList()->lines();
        QCOMPARE(lines->shown(0), QStringLiteral("<i>花子</i>：<b>太字</b>↵二行目[U+202E]逆"));
        // Saved as said.
        rig.panel()->onFunc(QStringLiteral("save"));
        // The clipboard gets the raw text back, with the real line break and the override
        // character. The replacements are made for display alone.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<i>花子</i>：<b>太字</b>\n二行目\u202E逆"));
        // One line of text: no markup made it bold or broke it.
        const int oneLine = rig.panel()->shownList()->lineHeight(0);
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("短い")));
        QCOMPARE(rig.panel()->shownList()->lineHeight(1), oneLine);
    }

    void sayingToTheRoom()
    {
        PanelRig rig;
        rig.say(QStringLiteral("  よろしく  "));
        QCOMPARE(rig.sent.size(), 1);
        // The surrounding blanks are trimmed from what is sent and from what is shown. The panel
        // adds the line itself on sending, which is why an echo coming back must add nothing.
        QCOMPARE(rig.sent[0].first, QStringLiteral("よろしく"));
        QVERIFY(rig.sent[0].second.isEmpty());
        QCOMPARE(rig.shown(false), QStringList{"太郎：よろしく"});
        QVERIFY(rig.panel()->entries()[0].mine);
        QVERIFY(rig.panel()->input()->text().isEmpty());
        QVERIFY(rig.panel()->input()->hasFocus());
        // A blank line says nothing.
        rig.say(QStringLiteral("   "));
        QCOMPARE(rig.sent.size(), 1);
    }

    // Partners are told apart by uid. Of the four given, u1 is dropped as the member's own and the
    // second u7 as a repeat, leaving u7 and u9, which both stay although they share a name.
    void designatedLinesGoToTheChosenUids()
    {
        ChatPanelArgs args = PanelRig::base();
        // Two members named 花子, the member's own uid, and one chosen twice.
        args.designated = {{QStringLiteral("u7"), QStringLiteral("花子")},
                           {QStringLiteral("u1"), QStringLiteral("太郎")},
                           {QStringLiteral("u9"), QStringLiteral("花子")},
                           {QStringLiteral("u7"), QStringLiteral("花子")}};
        PanelRig rig(args);
        // The first partner chosen opens "指定" with its line of partners.
        QVERIFY(rig.panel()->designateMode());
        QVERIFY(rig.panel()->designatedLine()->isVisible());
        QCOMPARE(rig.panel()->designatedLine()->text(), QStringLiteral("指定チャット：花子、花子"));

        rig.say(QStringLiteral("内緒"));
        QCOMPARE(rig.sent.size(), 1);
        QCOMPARE(rig.sent[0].second, (QList<ChatPartner>{{QStringLiteral("u7"), QStringLiteral("花子")},
                                                         {QStringLiteral("u9"), QStringLiteral("花子")}}));
        QCOMPARE(rig.shown(true), QStringList{"花子、花子へ指定：内緒"});
        QCOMPARE(rig.panel()->entries()[0].toNames, QStringLiteral("花子、花子"));
    }

    void aDesignatedLineWithoutPartnersIsRefused()
    {
        ChatPanelArgs args = PanelRig::base();
        // The member's own uid is the one entry, so the list of partners is empty once it is
        // dropped. The tab still turns to "指定", but the line of partners stays hidden.
        args.designated = {{QStringLiteral("u1"), QStringLiteral("太郎")}};
        PanelRig rig(args);
        QVERIFY(rig.panel()->designateMode());
        QVERIFY(!rig.panel()->designatedLine()->isVisible());
        rig.say(QStringLiteral("届かない"));
        QVERIFY(rig.sent.isEmpty());
        QCOMPARE(rig.snack(), QStringLiteral("入室一覧で指定相手を選んでください。"));
        // The refused text stays in the input, so the member can choose a partner and send it
        // without typing it again.
        QCOMPARE(rig.panel()->input()->text(), QStringLiteral("届かない"));
        QVERIFY(rig.panel()->entries().isEmpty());
    }

    void tabsAndRooms()
    {
        PanelRig rig;
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("一")));
        QTest::mouseClick(rig.panel()->designateTab(), Qt::LeftButton);
        QVERIFY(rig.panel()->designateMode());
        // Turning to "指定" keeps the designation; it is the way back to the room's tab that asks
        // for it to be cleared, once per click here.
        QCOMPARE(rig.clears, 0);
        QTest::mouseClick(rig.panel()->allTab(), Qt::LeftButton);
        QVERIFY(!rig.panel()->designateMode());
        QCOMPARE(rig.clears, 1);

        // The same room again keeps every line; another room empties the panel.
        ChatPanelArgs same = PanelRig::base();
        rig.apply(same);
        QCOMPARE(rig.panel()->entries().size(), 1);
        // The designated tab is opened before the move, so that the check afterwards shows the
        // panel returning to the room's tab by itself.
        rig.panel()->chooseTab(true);
        ChatPanelArgs moved = PanelRig::base();
        moved.room = QStringLiteral("交遊対局室");
        rig.apply(moved);
        QVERIFY(rig.panel()->entries().isEmpty());
        QVERIFY(!rig.panel()->designateMode());
        QCOMPARE(rig.panel()->shownList()->lines()->rowCount(), 0);
    }

    // Two kinds of event report departures. "peer_left" adds a system line to the designated tab
    // and turns the panel to it, while "blocked" opens a dialog for each name in leftNames, one
    // after the other, and none when the list is empty.
    void membersWhoLeave()
    {
        PanelRig rig;
        ChatEvent left;
        left.kind = QStringLiteral("peer_left");
        left.name = QStringLiteral("花子");
        rig.panel()->incoming(left);
        QCOMPARE(rig.shown(true), QStringList{"花子さんが退室されました。"});
        QVERIFY(rig.panel()->entries()[0].system);
        QVERIFY(rig.panel()->designateMode());

        ChatEvent blocked;
        blocked.kind = QStringLiteral("blocked");
        rig.panel()->incoming(blocked);
        spinEvents();
        QVERIFY(!openDialog(rig.navigator.get()));
        blocked.leftNames = {QStringLiteral("花子"), QStringLiteral("次郎")};
        rig.panel()->incoming(blocked);
        spinEvents();
        KvDialog* first = openDialog(rig.navigator.get());
        QVERIFY(first);
        QVERIFY(first->findChildren<QLabel*>().size() > 0);
        // Looks up the open dialog anew at each call, because the second name gets a dialog of its
        // own. It dereferences the result, so a dialog must be open when it is called.
        const auto dialogText = [&rig] {
            QStringList texts;
            for (QLabel* label : openDialog(rig.navigator.get())->findChildren<QLabel*>())
                texts << label->text();
            return texts;
        };
        QVERIFY(dialogText().contains(QStringLiteral("メッセージ")));
        QVERIFY(dialogText().contains(QStringLiteral("指定相手の花子様が退室されました。")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        // The next dialog appears once the first has closed, which needs a turn of the event loop.
        spinEvents();
        QVERIFY(dialogText().contains(QStringLiteral("指定相手の次郎様が退室されました。")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        spinEvents();
        QVERIFY(!openDialog(rig.navigator.get()));
    }

    void saveCopiesEveryLineInArrivalOrder()
    {
        PanelRig rig;
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("一")));
        rig.panel()->incoming(panelLine(QStringLiteral("次郎"), QStringLiteral("二"), true));
        ChatEvent left;
        left.kind = QStringLiteral("peer_left");
        left.name = QStringLiteral("次郎");
        rig.panel()->incoming(left);
        // The designated line and the departure have turned the panel to "指定", where a line
        // without partners would be refused. Going back to the room's tab lets the next line be
        // sent.
        rig.panel()->chooseTab(false);
        rig.say(QStringLiteral("三"));
        PanelRig::choose(rig.panel()->operationsButton()->popupMenu(), QStringLiteral("save"));
        // Room, designated and system lines are all copied, whichever tab is in front, with line
        // breaks between them and none after the last.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("花子：一\n次郎の指定：二\n次郎さんが退室されました。\n太郎：三"));
        QCOMPARE(rig.snack(), QStringLiteral("チャットを保存しました。"));
    }

    // A greeting is added to what has already been typed and is not sent. The cursor ends up
    // behind it, so typing can go on from there.
    void greetingsGoIntoTheInput()
    {
        PanelRig rig;
        QCOMPARE(rig.panel()->greetingButton()->toolTip(), QStringLiteral("チャット"));
        QCOMPARE(rig.panel()->operationsButton()->toolTip(), QStringLiteral("操作"));
        rig.panel()->input()->setText(QStringLiteral("花子さん、"));
        PanelRig::choose(rig.panel()->greetingButton()->popupMenu(), QStringLiteral("今日は！"));
        QCOMPARE(rig.panel()->input()->text(), QStringLiteral("花子さん、今日は！"));
        QCOMPARE(rig.panel()->input()->cursorPosition(), rig.panel()->input()->text().size());
        QVERIFY(rig.sent.isEmpty());
    }

    // The size lives in one shared setting. Choosing 特大 in one panel gives 20 points there, in a
    // second open panel and in one created afterwards; 普通 is 12.
    void sizesReachEveryChat()
    {
        PanelRig rig;
        PanelRig other;
        PanelRig::choose(rig.panel()->operationsButton()->popupMenu(), QStringLiteral("size:特大"));
        QCOMPARE(rig.panel()->fontSize(), 20.0);
        QCOMPARE(rig.panel()->shownList()->fontPoints(), 20.0);
        QCOMPARE(other.panel()->fontSize(), 20.0);
        QCOMPARE(chat_font_349::gChatFont349().value(), 20.0);
        // A panel made now starts at the size in effect.
        PanelRig third;
        QCOMPARE(third.panel()->fontSize(), 20.0);
        PanelRig::choose(rig.panel()->operationsButton()->popupMenu(), QStringLiteral("size:普通"));
        QCOMPARE(other.panel()->fontSize(), 12.0);
        // A larger size makes the same line taller.
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("一")));
        // Measured at 普通, so the same line can be compared after the size is raised by writing the
        // shared setting directly instead of through a menu.
        const int normal = rig.panel()->shownList()->lineHeight(0);
        chat_font_349::chatFontRemember349(QStringLiteral("特大"));
        QVERIFY(rig.panel()->shownList()->lineHeight(0) > normal);
        // The setting outlives the rigs of this test, so later tests would otherwise start at the
        // large size.
        chat_font_349::chatFontRemember349(QStringLiteral("普通"));
    }

    // Three lines arrive in a known order: row 0 is the member's own, row 1 has a named author and
    // row 2 a blank name. Only row 1 can be picked, and a second tap on it takes the pick back.
    void pickingAndReporting()
    {
        PanelRig rig;
        rig.say(QStringLiteral("自分の"));
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("ひどい")));
        rig.panel()->incoming(panelLine(QStringLiteral("  "), QStringLiteral("名無し")));
        // Nothing picked yet: the report button asks for a pick.
        QTest::mouseClick(rig.panel()->reportButton(), Qt::LeftButton);
        QCOMPARE(rig.snack(), QStringLiteral("通報する書き込みを、先に押して選んでください。"));
        QVERIFY(rig.reports.isEmpty());

        rig.tapLine(false, 0);  // own line
        QCOMPARE(rig.panel()->picked(), std::nullopt);
        rig.tapLine(false, 2);  // blank author
        QCOMPARE(rig.panel()->picked(), std::nullopt);
        rig.tapLine(false, 1);
        // No designated line has arrived, so the row tapped and the position among the entries are
        // the same number here.
        QCOMPARE(rig.panel()->picked(), 1);
        rig.tapLine(false, 1);
        QCOMPARE(rig.panel()->picked(), std::nullopt);
        rig.tapLine(false, 1);
        QCOMPARE(rig.panel()->picked(), 1);

        QTest::mouseClick(rig.panel()->reportButton(), Qt::LeftButton);
        QCOMPARE(rig.reports, (QList<KvReportPick>{{QStringLiteral("花子"), QStringLiteral("ひどい")}}));
        // The pick is dropped once the report is answered with true, so the same line is not left
        // ready to be reported again.
        rig.reportAnswer.resolve(true);
        spinEvents();
        QCOMPARE(rig.panel()->picked(), std::nullopt);

        // A picked line removed by "clear" can no longer be reported.
        rig.tapLine(false, 1);
        QCOMPARE(rig.panel()->picked(), 1);
        rig.panel()->onFunc(QStringLiteral("clear"));
        QVERIFY(rig.panel()->entries().isEmpty());
        QCOMPARE(rig.panel()->picked(), std::nullopt);
        // The message expected next has the same wording as the first prompt of this test.
        // Dismissing what is still showing makes sure that the text read comes from the new click.
        rig.navigator->snackBar()->dismissCurrent();
        rig.navigator->snackBar()->dismissCurrent();
        QTest::mouseClick(rig.panel()->reportButton(), Qt::LeftButton);
        QCOMPARE(rig.snack(), QStringLiteral("通報する書き込みを、先に押して選んでください。"));
        // Still the one report from before the clearing: the last click handed nothing over.
        QCOMPARE(rig.reports.size(), 1);
    }

    void pickedLinesAreFramedRed()
    {
        PanelRig rig;
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("ひどい")));
        const ChatLineModel* lines = rig.panel()->shownList()->lines();
        QCOMPARE(lines->item(0).look.border, QColor(0xFFDDDDDD));
        QCOMPARE(lines->item(0).look.borderWidth, 1.0);
        QCOMPARE(lines->item(0).look.fill, QColor(Qt::white));
        // The model pointer was taken before the pick, and the new frame must appear through it:
        // the item is changed in place, not in another model. A pick widens the border from 1 to 2
        // as well as colouring it red.
        rig.panel()->togglePick(0);
        QCOMPARE(lines->item(0).look.border, QColor(0xFFC62828));
        QCOMPARE(lines->item(0).look.borderWidth, 2.0);
        QCOMPARE(lines->item(0).look.radius, 4.0);
    }

    // Reporting and chatting are switched off separately. With both off, taps pick nothing and the
    // input, greeting and report buttons are disabled, but the operations button stays usable, so
    // lines can still be saved.
    void withoutReportingLinesDoNotReact()
    {
        ChatPanelArgs args = PanelRig::base();
        args.reportEnabled = false;
        args.chatEnabled = false;
        args.readOnlyText = QStringLiteral("自由会員の方は、チャットの閲覧だけでございます。");
        PanelRig rig(args);
        rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("ひどい")));
        rig.tapLine(false, 0);
        QCOMPARE(rig.panel()->picked(), std::nullopt);
        QVERIFY(!rig.panel()->reportButton()->isEnabled());
        QVERIFY(!rig.panel()->input()->isEnabled());
        QVERIFY(!rig.panel()->greetingButton()->isEnabled());
        QVERIFY(rig.panel()->operationsButton()->isEnabled());
        QCOMPARE(rig.panel()->input()->placeholderText(), QStringLiteral("自由会員の方は、チャットの閲覧だけでございます。"));
        // Called directly, past the disabled button: the method itself has to refuse while the
        // chat is closed.
        rig.panel()->insertGreeting(QStringLiteral("今日は！"));
        QVERIFY(rig.panel()->input()->text().isEmpty());
        rig.panel()->send();
        QVERIFY(rig.sent.isEmpty());

        // No read-only text is given this time, so the placeholder falls back to the general
        // notice. Reporting is back at its default and works although the chat is closed.
        ChatPanelArgs closed = PanelRig::base();
        closed.chatEnabled = false;
        rig.apply(closed);
        QCOMPARE(rig.panel()->input()->placeholderText(), QStringLiteral("この対局室ではチャットできません"));
        QVERIFY(rig.panel()->reportButton()->isEnabled());
        ChatPanelArgs open = PanelRig::base();
        rig.apply(open);
        QCOMPARE(rig.panel()->input()->placeholderText(), QStringLiteral("発言（Enter で送信）"));
    }

    // The lobby hands the chat its arguments at every refresh of the roster: one that
    // brings no new line and changes none of them touches nothing shown, however many
    // lines the chat holds; a change of what the chat shows still shows.
    void refreshesThatChangeNothingTouchNothing_data()
    {
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("designateTab");
        QTest::addColumn<bool>("touches");
        QTest::newRow("the same arguments, new callbacks") << "same" << false << false;
        QTest::newRow("the same partners") << "same" << true << false;
        QTest::newRow("another frame colour") << "frame" << false << true;
        QTest::newRow("another partner") << "partner" << true << true;
        // The line of partners is not visible on the room's tab, so a change to it must cause no
        // layout or painting there.
        QTest::newRow("another partner, not shown") << "partner" << false << false;
        QTest::newRow("the chat closed") << "closed" << false << true;
    }
    void refreshesThatChangeNothingTouchNothing()
    {
        QFETCH(QString, refresh);
        QFETCH(bool, designateTab);
        QFETCH(bool, touches);
        ChatPanelArgs args = PanelRig::base();
        // The partner opens "指定" when the rig is built, while the 2,000 lines added below are room
        // lines and belong to the other tab.
        args.designated = {ChatPartner{QStringLiteral("u2"), QStringLiteral("花子")}};
        PanelRig rig(args);
        for (int i = 0; i < 2'000; ++i)
            rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("行 %1").arg(i)));
        spinEvents();
        if (!designateTab) {
            // Rows for the room's tab have to leave "指定" first. Applying the arguments once more
            // puts the partner back in place, so the refresh measured below differs by the change
            // under test alone.
            rig.panel()->chooseTab(false);
            rig.apply(args);  // the lobby keeps its partners
        }
        spinEvents();
        // Counting starts after the events of the setup have been handled, so what is counted
        // comes from the one refresh that follows.
        ShownWork work(rig.panel());
        if (refresh == u"frame")
            args.frame = 0xFF336699;
        else if (refresh == u"partner")
            args.designated << ChatPartner{QStringLiteral("u3"), QStringLiteral("次郎")};
        else if (refresh == u"closed")
            args.chatEnabled = false;
        rig.apply(args);
        spinEvents();
        // It matters whether any event came, not how many, as the number can differ between
        // platforms and styles.
        QCOMPARE(work.events > 0, touches);
        QCOMPARE(rig.panel()->entries().size(), 2'000);
    }

    void tenThousandLinesAreKeptAndTheNextOneIsQuick()
    {
        // One more line with the list laid out again: each line is measured once, so one
        // more line costs about as much with 10,000 lines as with a quarter of them (the
        // benchmark gives the figures).
        Yardstick time("one more line after a quarter of the lines", Yardstick::kQuarterSize);
        const auto oneMore = [](PanelRig& rig) {
            // The event loop runs inside the measured part, because layout and painting are
            // deferred until then and would otherwise go uncounted.
            return Yardstick::cpuMs([&] {
                rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("最後")));
                spinEvents();
            });
        };
        const auto fill = [](PanelRig& rig, int lines) {
            for (int i = 0; i < lines; ++i)
                rig.panel()->incoming(panelLine(QStringLiteral("花子"), QStringLiteral("行 %1 の発言です").arg(i)));
            spinEvents();
        };
        // Both panels filled first, then their samples in turn, so that both sides meet the
        // machine as it is at the time.
        PanelRig quarter;
        fill(quarter, 2'500);
        PanelRig rig;
        fill(rig, 10'000);
        QCOMPARE(rig.panel()->entries().size(), 10'000);
        ChatLineView* list = rig.panel()->shownList();
        QCOMPARE(list->lines()->rowCount(), 10'000);
        QScrollBar* bar = list->verticalScrollBar();
        // The view follows the newest line: after filling, it stands at the very bottom.
        QCOMPARE(bar->value(), bar->maximum());

        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            // The small panel gives the reference and the large one the work to be judged. Both
            // grow by one line per sample, so their sizes stay close to 2,500 and 10,000
            // throughout.
            time.yardstick(oneMore(quarter));
            time.work(oneMore(rig));
        }
        QVERIFY2(time.holds(), time.figures());
        QCOMPARE(rig.panel()->entries().size(), 10'000 + Yardstick::kSamples);
        QCOMPARE(bar->value(), bar->maximum());
        // The scroll value alone would not prove that the newest line is visible, so its rectangle
        // is checked against the viewport. Rows count from 0, hence the - 1.
        QVERIFY(list->lineRect(10'000 + Yardstick::kSamples - 1).intersects(list->viewport()->rect()));
    }
};

KORVANE_TEST(TestChatPanel)
#include "test_chat_panel.moc"
