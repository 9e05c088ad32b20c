/*
 * Runs the room screen against a local service and checks its panels, chat and layout at many
 * window sizes. open() builds the rig, the screen and a navigator that shows it, and a Watcher
 * joins the same game on a session of its own to speak and listen as another observer. Changes of
 * state go through the server by pushState(), so a test waits until the room has them and lets the
 * layout settle before it measures. The session keeps the chat log, from which a room made later
 * on the same session takes its lines. The screen points into the rig, so it has to be destroyed
 * first.
 */
#include "net/game/game_room.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "support/room_rig.h"
#include "support/test_registry.h"
#include "ui/chat/chat_line_view.h"
#include "ui/chat/chat_menu_button.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_text_area.h"
#include "ui/game/game_conds_panel.h"
#include "ui/game/game_info_panel.h"
#include "ui/game/game_room_board.h"
#include "ui/game/game_room_chat.h"
#include "ui/game/observer_list_panel.h"
#include "ui/game/realtime_game_screen.h"
#include "util/app/url_opener.h"
#include "util/chat/chat_font_349.h"
#include "util/json/json.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// Named, as the test class holds them.
namespace game_room_panels_test {

// A page that holds one game room, so that its notices have a place.
class RoomPage : public KvPage {
public:
    explicit RoomPage(RealtimeGameScreen* screen)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The layout makes the screen a child of this page, so whoever deletes the page deletes
        // the screen too.
        column->addWidget(screen);
    }
};

// One more observer of the rig's game, on its own session.
struct Watcher {
    Watcher(RoomRig& rig, const QString& name)
    {
        const MemberBook::Member m = rig.link.service->members().enter(name);
        // The token comes from the member book of the service the session connects to, and it is
        // issued for the member just entered.
        const QString token = rig.link.service->members().issue(m, MemberBook::TokenKind::ws);
        session = std::make_unique<GameSession>(rig.game, false, 0, name, token, rig.link.url());
    }
    bool joined()
    {
        // The state stays empty until the server has sent one, so having a state means having
        // joined.
        return waitUntil([this] { return session->state().has_value(); });
    }
    QStringList heard() const
    {
        QStringList lines;
        // Gives one string for each line, such as "観戦者：Aさんだけに (指定)" for a designated line and the
        // same without the suffix for an ordinary one.
        for (const Json& line : session->chatLog())
            lines << kvjson::stringOr(line, "name") + u'：' + kvjson::stringOr(line, "text")
                    + (kvjson::stringOr(line, "scope") == u"designate"_s ? u" (指定)"_s : QString());
        return lines;
    }
    std::unique_ptr<GameSession> session;
};

// Counts the style and font changes of the widgets it watches.
class StyleEvents : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Events are counted and let through: returning false leaves the widget to handle them as
        // usual.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            ++count;
        return false;
    }
};

}  // namespace game_room_panels_test

using game_room_panels_test::RoomPage;
using game_room_panels_test::StyleEvents;
using game_room_panels_test::Watcher;

class TestGameRoomPanels : public QObject {
    Q_OBJECT
private:
    // Declared before the navigator. Members are destroyed in reverse order, so the screen goes
    // before the session it points to even without cleanup().
    std::unique_ptr<RoomRig> _rig;
    std::unique_ptr<KvNavigator> _navigator;
    RealtimeGameScreen* _screen = nullptr;

    // Colour 0 opens the room as an observer under the watcher's name, colour 1 as the black
    // player.
    bool open(int colour, const QString& memberType = u"regular"_s)
    {
        _rig = std::make_unique<RoomRig>(colour);
        if (!_rig->ready())
            return false;
        _screen = makeScreen(colour, memberType);
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(1100, 760);
        _navigator->push(new RoomPage(_screen));
        _navigator->show();
        // settle() returns true in all cases, so that it can stand at the end of this condition.
        // It is skipped when the window was not exposed.
        return QTest::qWaitForWindowExposed(_navigator.get()) && settle();
    }
    // Also called while a room is already open, to get a second screen on the same session. The
    // caller owns the result until a layout or a smart pointer takes it.
    RealtimeGameScreen* makeScreen(int colour, const QString& memberType)
    {
        RealtimeGameArgs args;
        args.gameId = _rig->game;
        args.color = colour;
        args.roomName = u"公式対局室"_s;
        args.session = _rig->session.get();
        args.memberType = memberType;
        args.myName = colour == 1 ? _rig->link.black.name : _rig->link.watcher.name;
        // A leave handler that does nothing, as these tests do not follow the room being left.
        args.onLeave = [] {};
        return new RealtimeGameScreen(args);
    }
    bool settle()
    {
        for (int i = 0; i < 8; ++i)
            QApplication::processEvents();
        return true;
    }
    GameRoomChat& chat() const { return *_screen->chatArea(); }
    void say(const QString& text)
    {
        // Replaces whatever is in the input, including a line that was refused before, and then
        // sends it with the key a user would press.
        chat().input()->setPlainText(text);
        QTest::keyClick(chat().input(), Qt::Key_Return);
        settle();
    }
    // Sends every line the game's state again (the observers as the server has them).
    void resendState()
    {
        // The state is pushed unedited. It is the sending that matters, as it brings the room the
        // present list of observers.
        _rig->pushState([](Json&) {});
    }

private slots:
    void cleanup()
    {
        // The navigator owns the screen through its page, so this deletes it while its session
        // still exists. The plain pointer is cleared after it.
        _navigator.reset();
        _screen = nullptr;
        _rig.reset();
    }

    // Whatever the window, the chat's input lies inside it: in the column's filling form
    // the list takes only what the other parts leave, and where that is too little the
    // column scrolls and its end shows the input.
    void theChatInputStaysInTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1300, 816);
        QTest::newRow("1100×800") << QSize(1100, 800);
        QTest::newRow("1100×780") << QSize(1100, 780);
        QTest::newRow("1100×760") << QSize(1100, 760);
        QTest::newRow("1100×720") << QSize(1100, 720);
        QTest::newRow("low") << QSize(1100, 540);
        // 700 is below the 740 at which the room changes to its vertical body, so this row covers
        // the other arrangement.
        QTest::newRow("narrow") << QSize(700, 1000);
    }
    void theChatInputStaysInTheWindow()
    {
        QFETCH(QSize, window);
        QVERIFY(open(0));
        _navigator->resize(window);
        _rig->pushState([](Json&) {});
        // The macro runs the event loop until the state is there or its time is up; before that
        // the room has nothing to lay out.
        QTRY_VERIFY(_screen->room()._state.has_value());
        // The pauses also give timers time to fire, about 100 ms in all, which settle() alone
        // would not.
        for (int i = 0; i < 5; ++i) {
            settle();
            QTest::qWait(20);
        }
        // The screen may hold several scroll areas. The one meant is the one whose content
        // contains the chat.
        QScrollArea* side = nullptr;
        for (QScrollArea* area : _screen->findChildren<QScrollArea*>())
            if (area->widget() && area->widget()->isAncestorOf(&chat()))
                side = area;
        QVERIFY(side);
        // Without a scroll bar, whatever is taller than the viewport could not be reached, so in
        // this form the content has to fit.
        if (side->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            QVERIFY2(side->widget()->height() <= side->viewport()->height(),
                     qPrintable(u"%1 > %2"_s.arg(side->widget()->height()).arg(side->viewport()->height())));
        // In the filling form the content fits, the maximum is 0 and nothing moves. In the
        // scrolling form this brings the end of the column, and with it the input, into view.
        side->verticalScrollBar()->setValue(side->verticalScrollBar()->maximum());
        settle();
        QVERIFY(chat().input()->isVisible());
        const QRect input(chat().input()->mapTo(_navigator.get(), QPoint(0, 0)), chat().input()->size());
        // The whole input has to lie inside, not just a corner, in the coordinates of the window.
        QVERIFY2(_navigator->rect().contains(input), qPrintable(u"input at %1,%2 %3×%4"_s.arg(input.x()).arg(input.y())
                                                                    .arg(input.width()).arg(input.height())));
        // In the filling form the list gets only what is left over, so one pixel is enough. Once
        // the column scrolls, height is no longer scarce and the list must have at least 120.
        QVERIFY(chat().list()->height() >= (side->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 1 : 120));
    }

    // The progress strip keeps every button whole: where the side column is too narrow
    // for the timer block and the board switching on one line, the switching goes to a
    // line of its own, at the right.
    void progressStripKeepsItsButtonsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("spread");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wide, one board of two") << 1300 << false << true;
        QTest::newRow("1100, one board of two") << 1100 << false << false;
        // In the spread view a room is one cell among others, so it is made compact and has no
        // buttons for the previous and next board.
        QTest::newRow("a cell of the spread view") << 560 << true << false;
    }
    void progressStripKeepsItsButtonsWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, spread);
        QFETCH(bool, oneLine);
        // open() is not used here, as it passes neither the compact form nor the board control.
        _rig = std::make_unique<RoomRig>(0);
        QVERIFY(_rig->ready());
        RealtimeGameArgs args;
        args.gameId = _rig->game;
        args.color = 0;
        args.roomName = u"公式対局室"_s;
        args.session = _rig->session.get();
        args.memberType = u"regular"_s;
        args.myName = _rig->link.watcher.name;
        args.onLeave = [] {};
        args.compact = spread;
        MultiBoardControl control;
        control.label = u"1/2"_s;
        control.spread = spread;
        control.onToggleSpread = [] {};
        if (!spread) {
            control.onPrev = [] {};
            control.onNext = [] {};
        }
        args.boardControl = control;
        _screen = new RealtimeGameScreen(args);
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(width, 800);
        _navigator->push(new RoomPage(_screen));
        _navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(_navigator.get()));
        // The unchanged state is sent once more, so that the strip is measured with a state in it.
        _rig->pushState([](Json&) {});
        QTRY_VERIFY(_screen->room()._state.has_value());
        settle();
        QPushButton* settings = nullptr;
        QPushButton* mail = nullptr;
        for (QPushButton* b : _screen->findChildren<QPushButton*>()) {
            if (b->text() == u"設定"_s)
                settings = b;
            if (b->text() == u"〒"_s)
                mail = b;
        }
        QVERIFY(settings && mail);
        // The strip has no accessor and is reached as the grandparent of 設定. The check that it
        // also contains 〒 fails if the nesting changes.
        QWidget* strip = settings->parentWidget()->parentWidget();
        QVERIFY(strip->isAncestorOf(mail));
        for (QPushButton* b : strip->findChildren<QPushButton*>()) {
            // A button narrower than its size hint would cut its label, even if it still lies
            // inside the strip.
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
            const QRect at(b->mapTo(strip, QPoint(0, 0)), b->size());
            QVERIFY2(strip->rect().contains(at), qPrintable(b->text()));
        }
        const int settingsY = settings->mapTo(strip, QPoint(0, 0)).y();
        const int mailY = mail->mapTo(strip, QPoint(0, 0)).y();
        // Equal heights in the strip mean one shared line. A line of its own gives the switching
        // buttons another y.
        QCOMPARE(settingsY == mailY, oneLine);
        // At the right end either way.
        QCOMPARE(settings->mapTo(strip, QPoint(settings->width(), 0)).x(), strip->width() - 4);
    }

    // Each observer's row is as wide as the list, for a player as for an observer: the
    // rank column is in view and nothing scrolls sideways.
    void observerRowsFitTheList_data()
    {
        QTest::addColumn<int>("colour");
        QTest::newRow("player") << 1;
        QTest::newRow("observer") << 0;
    }
    void observerRowsFitTheList()
    {
        QFETCH(int, colour);
        QVERIFY(open(colour));
        _navigator->resize(1300, 816);
        // Another observer makes sure there is a row to measure, also when the room belongs to a
        // player.
        Watcher a(*_rig, u"見物A"_s);
        QVERIFY(a.joined());
        _rig->pushState([](Json&) {});
        ObserverListPanel* panel = _screen->observerPanel();
        QTRY_VERIFY(panel->shownNames().contains(u"見物A"_s));
        // The panel knows the names before it is shown, but its rows have real places only once
        // the list's tab has been laid out.
        _screen->selectTopTab(2);
        settle();
        QListView* view = panel->view();
        QVERIFY(view->model()->rowCount() >= 1);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QRect rect = view->visualRect(view->model()->index(row, 0));
            // right() is the last pixel inside a rectangle: a row from 0 that is 300 wide ends at
            // 299, which still fits a viewport of 300.
            QVERIFY2(rect.left() >= 0 && rect.right() < view->viewport()->width(),
                     qPrintable(u"row %1 from %2 to %3 in %4"_s.arg(row).arg(rect.left()).arg(rect.right())
                                    .arg(view->viewport()->width())));
        }
        QVERIFY(!view->horizontalScrollBar()->isVisible());
    }

    void designatedLinesGoToTheObserversPicked()
    {
        QVERIFY(open(0));
        Watcher a(*_rig, u"見物A"_s);
        Watcher b(*_rig, u"見物B"_s);
        QVERIFY(a.joined() && b.joined());
        // Both watchers joined after the room had its state, so the state is sent again for the
        // list to name them.
        resendState();
        ObserverListPanel& list = *_screen->observerPanel();
        QVERIFY(waitUntil([&] { return list.shownNames().size() == 3; }));
        _screen->selectTopTab(2);
        settle();
        QCOMPARE(list.shownNames(), (QStringList{u"見物A"_s, u"見物B"_s, u"観戦者"_s}));
        // Asked relative to the list, so the answer is about the row itself and not about whether
        // the tab around it is on screen.
        QVERIFY(!list.designatedRow()->isVisibleTo(&list));

        // Picking somebody also switches the chat to 指定, without a press on its tab.
        list.tapRow(0);
        settle();
        QVERIFY(list.designatedRow()->isVisibleTo(&list));
        QCOMPARE(list.designatedBar()->text(), u"指定チャット：見物A"_s);
        QVERIFY(chat().designateOn());
        QVERIFY(chat().tabs()->isVisible());

        say(u"Aさんだけに"_s);
        const Json sent = _rig->lastFrame(u"chat"_s);
        QCOMPARE(kvjson::stringOr(sent, "text"), u"Aさんだけに"_s);
        QVERIFY(!kvjson::member(sent, "name"));  // an observer sends no name
        // Comparing the whole array as text shows that A is the one recipient, where a search for
        // the name would let others pass.
        QCOMPARE(kvjson::dump(*kvjson::member(sent, "to")), std::string(R"(["見物A"])"));
        QVERIFY(waitUntil([&] { return a.heard().size() == 1; }));
        QCOMPARE(a.heard(), QStringList{u"観戦者：Aさんだけに (指定)"_s});
        // The room lists the line once the server sends it back, in "指定".
        QVERIFY(waitUntil([&] { return chat().shownLines().size() == 1; }));
        QCOMPARE(chat().shownLines(), QStringList{u"観戦者：Aさんだけに"_s});
        // Checked after the line has reached A and come back to the sender, so the server has
        // already dealt with it.
        QVERIFY(b.heard().isEmpty());

        // "全員" lets the partners go and lists the room's lines.
        QTest::mouseClick(chat().allTab(), Qt::LeftButton);
        settle();
        QVERIFY(!chat().designateOn());
        QVERIFY(!list.designatedRow()->isVisibleTo(&list));
        // The line sent to A belongs to 指定 and disappears from view here, as nothing has been said
        // to the whole room.
        QVERIFY(chat().shownLines().isEmpty());

        // With "指定" chosen and nobody picked, the line is refused.
        QTest::mouseClick(chat().designateTab(), Qt::LeftButton);
        // The count is taken before the attempt, as one chat frame has already been sent in this
        // test.
        const int frames = _rig->frames(u"chat"_s);
        say(u"誰にも"_s);
        QCOMPARE(_rig->frames(u"chat"_s), frames);
        QCOMPARE(_navigator->snackBar()->currentText(), u"観戦者一覧で指定相手を選んでください。"_s);
        // A refused line stays in the input, so the user can pick somebody and send it without
        // typing again.
        QCOMPARE(chat().input()->toPlainText(), u"誰にも"_s);
    }

    void aPickedObserverWhoLeftIsDropped()
    {
        QVERIFY(open(0));
        // On the heap, although the test only closes the session: the watcher object itself stays
        // until the end.
        auto a = std::make_unique<Watcher>(*_rig, u"見物A"_s);
        QVERIFY(a->joined());
        resendState();
        ObserverListPanel& list = *_screen->observerPanel();
        QVERIFY(waitUntil([&] { return list.shownNames().contains(u"見物A"_s); }));
        // The row is looked up by name, because the observer's own name is in the list as well.
        list.tapRow(int(list.shownNames().indexOf(u"見物A"_s)));
        QCOMPARE(_screen->room().designation().names(), QStringList{u"見物A"_s});
        a->session->close();
        // The server needs a moment to notice the closed connection. A state sent at once could
        // still name the observer who left.
        QTest::qWait(100);
        resendState();
        QVERIFY(waitUntil([&] { return !list.shownNames().contains(u"見物A"_s); }));
        QVERIFY(_screen->room().designation().names().isEmpty());
        // The mode stays on with nobody picked, in which a line is refused. Falling back to 全員
        // would send a line meant for one person to everybody.
        QVERIFY(_screen->room().designation().designateMode());
    }

    void theLineBeyondTheLimitDropsTheOldest()
    {
        QVERIFY(open(0));
        Watcher b(*_rig, u"見物B"_s);
        QVERIFY(b.joined());
        for (int i = 1; i <= 101; ++i)
            b.session->client().sendChat(QString::number(i));
        QVERIFY(waitUntil([&] { return chat().shownLines().value(99) == u"見物B：101"_s; }));
        const QStringList lines = chat().shownLines();
        QCOMPARE(lines.size(), 100);
        QCOMPARE(lines.first(), u"見物B：2"_s);
        // The session keeps the same limit as the view, so its log does not grow beyond what a
        // room can show.
        QCOMPARE(_rig->session->chatLog().size(), 100);

        // Saving copies the 100 lines kept.
        chat().chatFunc(u"save"_s);
        // The lines are joined by single line breaks with none after the last, or the split would
        // give 101 parts.
        const QStringList saved = QApplication::clipboard()->text().split(u'\n');
        QCOMPARE(saved.size(), 100);
        QCOMPARE(saved.first(), u"見物B：2"_s);
        QCOMPARE(_navigator->snackBar()->currentText(), u"チャットを保存しました。"_s);

        // Clearing empties what a room opened later for this game shows too.
        chat().chatFunc(u"clear"_s);
        QVERIFY(chat().shownLines().isEmpty());
        // Emptying the view alone would not be enough, as a new room reads the log of the session.
        QVERIFY(_rig->session->chatLog().isEmpty());
        // A second room on the same session, never shown. The smart pointer deletes it at the end
        // of the test, well before cleanup() frees the session.
        auto later = std::unique_ptr<RealtimeGameScreen>(makeScreen(0, u"regular"_s));
        QVERIFY(later->chatArea()->shownLines().isEmpty());
    }

    void aRoomOpenedLaterStartsWithTheSessionsLines()
    {
        QVERIFY(open(0));
        Watcher b(*_rig, u"見物B"_s);
        QVERIFY(b.joined());
        // The text looks like markup on purpose: it has to come through as the characters typed.
        b.session->client().sendChat(u"こんにちは<b>皆さん</b>"_s);
        QVERIFY(waitUntil([&] { return chat().shownLines().size() == 1; }));
        auto later = std::unique_ptr<RealtimeGameScreen>(makeScreen(0, u"regular"_s));
        QCOMPARE(later->chatArea()->shownLines(), QStringList{u"見物B：こんにちは<b>皆さん</b>"_s});
    }

    void aPlayerSeesDesignatedLinesOnlyAfterTheGame()
    {
        QVERIFY(open(1));
        const QString designated = u"{\"type\":\"chat\",\"name\":\"見物A\",\"text\":\"内緒\",\"scope\":\"designate\"}"_s;
        // Written as a raw frame, so the line can carry any name and scope without a watcher who
        // sends it.
        _rig->link.games().sendRaw(_rig->game, designated);
        _rig->link.games().sendRaw(_rig->game, u"{\"type\":\"chat\",\"name\":\"見物A\",\"text\":\"皆さんへ\"}"_s);
        // Both lines are kept by the room, though only one may be shown. The designated one is
        // held back and not thrown away, which is what lets it appear later.
        QVERIFY(waitUntil([&] { return _screen->room().chatMessages().size() == 2; }));
        settle();
        QCOMPARE(chat().shownLines(), QStringList{u"見物A：皆さんへ"_s});
        QVERIFY(!chat().tabs()->isVisible());
        QVERIFY(!chat().designateOn());
        // A player cannot pick observers during play.
        _screen->observerPanel()->tapRow(0);
        QVERIFY(_screen->room().designation().names().isEmpty());
        // A player sends the own name from the state.
        say(u"よろしく"_s);
        // The name sent has to be black's, as an observer's line carries none.
        QCOMPARE(kvjson::stringOr(_rig->lastFrame(u"chat"_s), "name"), _rig->link.black.name);

        _rig->pushState([](Json& state) { state["status"] = "finished"; });
        // The end of the game brings the tabs, and the line held back during play is then listed
        // under 指定.
        QVERIFY(waitUntil([&] { return chat().tabs()->isVisible(); }));
        QTest::mouseClick(chat().designateTab(), Qt::LeftButton);
        settle();
        QCOMPARE(chat().shownLines(), QStringList{u"見物A：内緒"_s});
    }

    void pickingAndTheReportButton()
    {
        QVERIFY(open(0));
        Watcher b(*_rig, u"見物B"_s);
        QVERIFY(b.joined());
        b.session->client().sendChat(u"ひどい"_s);
        QVERIFY(waitUntil([&] { return chat().shownLines().size() == 1; }));
        say(u"自分の"_s);
        QVERIFY(waitUntil([&] { return chat().shownLines().size() == 2; }));
        // The first line is B's and the second the observer's own, which cannot be picked for a
        // report.
        chat().togglePick(1);  // own line
        QVERIFY(!chat().hasPick());
        chat().togglePick(0);
        QVERIFY(chat().hasPick());
        QCOMPARE(chat().list()->lines()->item(0).look.border, QColor(0xFFC62828));
        QCOMPARE(chat().list()->lines()->item(0).look.fill, QColor(0xFFFFEBEE));
        // A second call on the same line takes the pick back.
        chat().togglePick(0);
        QVERIFY(!chat().hasPick());
        // Of two lines alike, only the one tapped is picked.
        b.session->client().sendChat(u"ひどい"_s);
        QVERIFY(waitUntil([&] { return chat().shownLines().size() == 3; }));
        chat().togglePick(2);
        QVERIFY(chat().hasPick());
        QCOMPARE(chat().list()->lines()->item(2).look.border, QColor(0xFFC62828));
        QVERIFY(chat().list()->lines()->item(0).look.border != QColor(0xFFC62828));
        chat().togglePick(2);
        QVERIFY(!chat().hasPick());
        // Nothing is picked at this moment, so the button asks for a pick and reports nothing.
        QTest::mouseClick(chat().reportButton(), Qt::LeftButton);
        QCOMPARE(_navigator->snackBar()->currentText(), u"通報する書き込みを、先に押して選んでください。"_s);
    }

    void buttonsMenusAndSizes()
    {
        QVERIFY(open(0, u"free"_s));
        // The game's permission opens the chat to a free member outside the free room.
        QVERIFY(!chat().readOnly());
        QVERIFY(chat().input()->isEnabled());
        QCOMPARE(chat().input()->placeholderText(), u"発言（Enter で送信）"_s);
        QCOMPARE(chat().greetingButton()->toolTip(), u"チャット"_s);
        QCOMPARE(chat().operationsButton()->toolTip(), u"操作"_s);
        // The entry is found by its data and triggered without opening the menu, which would wait
        // for input. It fills the input but does not send.
        for (QAction* action : chat().greetingButton()->popupMenu()->actions())
            if (action->data().toString() == u"お早うございます。"_s)
                action->trigger();
        QCOMPARE(chat().input()->toPlainText(), u"お早うございます。"_s);

        // The size is set through the shared value and not through this chat, so the open chat has
        // to follow it.
        chat_font_349::chatFontRemember349(u"大"_s);
        QCOMPARE(chat().fontSize(), 15.0);
        for (QAction* action : chat().operationsButton()->popupMenu()->actions())
            if (action->data().toString() == u"size:普通"_s)
                action->trigger();
        QCOMPARE(chat().fontSize(), 12.0);
        // The way back: a choice in the menu has to reach the shared value as well, not just the
        // chat it was made in.
        QCOMPARE(chat_font_349::gChatFont349().value(), 12.0);

        // Folding keeps the button row.
        QPushButton* fold = nullptr;
        // Only a visible button is taken, as the same arrow may stand on a hidden one.
        for (QPushButton* b : _screen->findChildren<QPushButton*>())
            if (b->text() == u"↓"_s && b->isVisible())
                fold = b;
        QVERIFY(fold);
        QTest::mouseClick(fold, Qt::LeftButton);
        settle();
        QVERIFY(!_screen->chatOpen());
        QVERIFY(!chat().list()->isVisible());
        QVERIFY(!chat().input()->isVisible());
        // The operations stay within reach while the list and the input are folded away.
        QVERIFY(chat().operationsButton()->isVisible());
    }

    void informationAndConditionsTabs()
    {
        QVERIFY(open(1));
        GameInfoPanel& info = *_screen->infoPanel();
        QCOMPARE(GameInfoPanel::rowLabels(false),
                 (QStringList{u"段級位"_s, u"持時間"_s, u"秒読み"_s, u"考慮回数"_s, u"断線時間"_s, u"ハマ"_s}));
        QCOMPARE(info.valueText(u"段級位"_s, 1), u"—"_s);
        QCOMPARE(info.valueText(u"秒読み"_s, 2), u"30 秒"_s);
        QCOMPARE(info.valueText(u"考慮回数"_s, 1), u"3 回"_s);
        QCOMPARE(info.valueText(u"断線時間"_s, 1), u"300 秒"_s);
        QCOMPARE(info.valueText(u"ハマ"_s, 2), u"0 子"_s);
        QCOMPARE(info.title(), u"公式対局"_s);
        // The names fill their cells.
        QCOMPARE(info.nameText(1), _rig->link.black.name);
        // A cell squeezed to its contents could still hold the right text, so the width is checked
        // too.
        QVERIFY(info.nameCell(1)->width() > 100);
        QVERIFY(info.nameCell(2)->width() > 100);
        QVERIFY(info.valueBold(u"持時間"_s, 1));   // black runs
        QVERIFY(!info.valueBold(u"持時間"_s, 2));

        _screen->selectTopTab(1);
        settle();
        QVERIFY(_screen->condsPanel()->isVisible());
        const QList<realtime_game_screen::CondLine>& lines = _screen->condsPanel()->lines();
        // Only a lower bound and the two ends are fixed, so conditions may be added between them
        // without breaking the test.
        QVERIFY(lines.size() >= 8);
        QCOMPARE(lines.first().label, u"階級差"_s);
        QCOMPARE(lines.last().value, u"通算300秒"_s);
        _screen->selectTopTab(0);
        settle();
        QVERIFY(info.isVisible());
    }

    // Every update refreshes the chat: one that changes nothing of it leaves its tabs'
    // fonts and styles alone (each restyle polished the buttons again, at every move).
    void anUpdateLeavesTheChatTabsAlone()
    {
        QVERIFY(open(0));
        _rig->pushState([](Json&) {});
        QTRY_VERIFY(_screen->room()._state.has_value());
        settle();
        // Installed after the room has settled, so the styling done while it was built is not
        // counted. Qt drops the filter when this object is destroyed.
        StyleEvents restyles;
        for (QPushButton* b : chat().findChildren<QPushButton*>())
            if (b->text() == u"全員"_s || b->text() == u"指定"_s)
                b->installEventFilter(&restyles);
        QSignalSpy changed(&_screen->room(), &GameRoom::changed);
        _rig->pushState([](Json&) {});
        // The count would be 0 as well if no update had come, so the room must have reported one
        // before it is read.
        QTRY_VERIFY(!changed.isEmpty());
        settle();
        QCOMPARE(restyles.count, 0);
    }

    // Narrowed and widened again, the room is laid out as before: every part of the side
    // column in its place and size, so a press aimed at a button hits it. The body's
    // height lies between the heights the chat needs beside the narrower column and
    // beside the wider one (the narrower column wraps its strips into more rows).
    void aRoundTripThroughANarrowerWindow_data()
    {
        QTest::addColumn<int>("narrow");
        // 700 and 750 lie on either side of the 740 that decides between the two bodies, so the
        // way back is tried from both.
        QTest::newRow("via 700: the vertical body") << 700;
        QTest::newRow("via 750: a narrower side column") << 750;
    }
    void aRoundTripThroughANarrowerWindow()
    {
        QFETCH(int, narrow);
        QVERIFY(open(1));
        _rig->pushState([](Json&) {});
        QTRY_VERIFY(_screen->room()._state.has_value());
        // Measured in a window 1200 high, so that the height does not limit the chat. The window
        // keeps that size afterwards.
        const auto needAt = [this](int width) {
            _navigator->resize(width, 1200);
            settle();
            return _screen->chatNeedHeight();
        };
        const qreal narrowNeed = needAt(750);
        const qreal wideNeed = needAt(1200);
        // The test needs two clearly different heights. If they were equal, no window height would
        // lie between them.
        QVERIFY2(narrowNeed > wideNeed + 2, qPrintable(u"%1 %2"_s.arg(narrowNeed).arg(wideNeed)));
        // The middle of both needs plus 56 for the title bar. With needs of 600 and 640 this gives
        // 676: a body of 620, enough beside the wide column and too little beside the narrow one.
        const int height = int(std::ceil((wideNeed + narrowNeed) / 2)) + 56;
        _navigator->resize(1200, height);
        settle();
        QVERIFY(!_screen->sideScrolls());
        const auto places = [this] {
            QStringList parts;
            for (QWidget* w : _screen->findChildren<QWidget*>()) {
                if (!w->isVisible())
                    continue;
                // All places are taken in the coordinates of the window, so a part counts as moved
                // even if it only moved together with its parent.
                const QRect r(w->mapTo(_navigator.get(), QPoint(0, 0)), w->size());
                const auto* b = qobject_cast<QPushButton*>(w);
                parts << u"%1 %2 %3,%4 %5×%6"_s.arg(QString::fromLatin1(w->metaObject()->className()),
                                                      b ? b->text() : w->objectName())
                             .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            }
            return parts;
        };
        const QStringList before = places();
        _navigator->resize(narrow, height);
        settle();
        // True for 700 and false for 750, which confirms that the row really took the way its name
        // says.
        QCOMPARE(_screen->verticalBody(), narrow < 740);
        _navigator->resize(1200, height);
        settle();
        QVERIFY(!_screen->sideScrolls());
        const QStringList after = places();
        // The number of parts is compared first, as the loop reads both lists with one index.
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after[i], before[i]);
        QPushButton* review = nullptr;
        for (QPushButton* b : _screen->findChildren<QPushButton*>())
            if (b->text() == u"検討"_s && b->isVisible())
                review = b;
        QVERIFY(review);
        // childAt() returns the topmost widget at that place. If another part had been left lying
        // over the button, it would be found instead.
        QCOMPARE(_navigator->childAt(review->mapTo(_navigator.get(), review->rect().center())), review);
    }

    // The list's panel has its fixed 190 pixels; 情報 and 条件 take the height of their
    // content, in the wide body and in the vertical one.
    void tabsTakeTheirOwnHeight_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1100, 760);
        QTest::newRow("vertical") << QSize(700, 1000);
    }
    void tabsTakeTheirOwnHeight()
    {
        QFETCH(QSize, window);
        QVERIFY(open(0));
        _navigator->resize(window);
        _rig->pushState([](Json&) {});
        QTRY_VERIFY(_screen->room()._state.has_value());
        settle();
        const auto tab = [this](const QString& label) -> QPushButton* {
            for (QPushButton* b : _screen->findChildren<QPushButton*>())
                if (b->text() == label && b->isVisible())
                    return b;
            return nullptr;
        };
        const auto box = [this]() -> QWidget* {
            // More than one box may carry this name, so the visible one is looked for again after
            // each change of tab.
            for (QWidget* w : _screen->findChildren<QWidget*>(u"gvTopPanelBox"_s))
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QList<int> heights;
        // The fixed panel comes between the two others, so the height has to leave the 190 pixels
        // again when 情報 is chosen.
        for (const QString& label : {u"条件"_s, u"一覧"_s, u"情報"_s}) {
            QTest::mouseClick(tab(label), Qt::LeftButton);
            settle();
            QWidget* shown = box();
            QVERIFY(shown);
            if (label == u"一覧"_s)
                QCOMPARE(shown->height(), 190);
            else
                QCOMPARE(shown->height(), shown->sizeHint().height());
            heights << shown->height();
        }
        // With equal heights, a box that never changed could pass for both tabs.
        QVERIFY2(heights[0] != heights[2], "情報 and 条件 hold contents of different heights");
    }

    // Below 740 the board stands on top, its side from the body less 16 each way (the
    // larger of the height less 164 and 200, at most the width), and the parts scroll
    // under it in the vertical order; from 740 the board stands beside the side column.
    void theNarrowRoomStacksTheBoard_data()
    {
        QTest::addColumn<QSize>("window");  // the body is 56 lower: the title bar
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<int>("side");  // of the stacked board
        QTest::newRow("1280×760") << QSize(1280, 760) << false << 0;
        QTest::newRow("740×760") << QSize(740, 760) << false << 0;
        // The body is 760 - 56 = 704 high; less 16 that is 688, and 688 - 164 = 524. The width
        // allows 739 - 16 = 723, so 524 stands.
        QTest::newRow("739×760") << QSize(739, 760) << true << 524;
        QTest::newRow("700×760") << QSize(700, 760) << true << 524;
        QTest::newRow("body 600×500") << QSize(600, 556) << true << 320;
        // 300 - 16 - 164 = 120 is below the lower limit, so the side is 200.
        QTest::newRow("body 600×300") << QSize(600, 356) << true << 200;
        // The height would allow 1144 - 16 - 164 = 964, but the width leaves only 600 - 16 = 584.
        QTest::newRow("600×1200") << QSize(600, 1200) << true << 584;
        QTest::newRow("700×1600: more room than the column needs") << QSize(700, 1600) << true << 684;
    }
    void theNarrowRoomStacksTheBoard()
    {
        QFETCH(QSize, window);
        QFETCH(bool, stacked);
        QFETCH(int, side);
        QVERIFY(open(1));
        _navigator->resize(window);
        _rig->pushState([](Json&) {});
        QTRY_VERIFY(_screen->room()._state.has_value());
        settle();
        QCOMPARE(_screen->verticalBody(), stacked);
        QScrollArea* column = nullptr;
        for (QScrollArea* area : _screen->findChildren<QScrollArea*>())
            if (area->widget() && area->widget()->isAncestorOf(&chat()))
                column = area;
        QVERIFY(column);
        // Board and column have different parents, so both are brought into the coordinates of the
        // window.
        const auto at = [this](QWidget* w) { return QRect(w->mapTo(_navigator.get(), QPoint(0, 0)), w->size()); };
        const QRect board = at(_screen->boardArea());
        const QRect panels = at(column);
        const int bar = 56;
        if (stacked) {
            QCOMPARE(board, QRect((window.width() - side) / 2, bar + 8, side, side));
            // Everything under the board: for 739 × 760 it begins at 56 + 8 + 524 + 4 = 592, is
            // 723 wide and reaches to the bottom, which leaves 168.
            QCOMPARE(panels, QRect(8, bar + 8 + side + 4, window.width() - 16, window.height() - bar - 8 - side - 4));
        } else {
            // The side column takes 36 percent of the width within limits: 1280 gives 461, while
            // 740 would give 266 and is raised to 300.
            const int width = std::clamp(qRound(0.36 * window.width()), 300, 560);
            QCOMPARE(panels, QRect(window.width() - width, bar, width, window.height() - bar));
            // The board's area is what the column leaves, less a gap of 8: 740 - 300 - 8 = 432.
            QCOMPARE(board, QRect(0, bar, window.width() - width - 8, window.height() - bar));
        }
        // The parts in the body's order, packed from the top 4 apart.
        const QList<QWidget*> order = stacked
            ? QList<QWidget*>{_screen->toolSlot(), _screen->findChild<QWidget*>(u"roomMessageSlot"_s),
                              _screen->findChild<QWidget*>(u"roomProgressSlot"_s),
                              _screen->findChild<QWidget*>(u"roomTopSlot"_s), &chat()}
            : QList<QWidget*>{_screen->findChild<QWidget*>(u"roomTopSlot"_s),
                              _screen->findChild<QWidget*>(u"roomProgressSlot"_s),
                              _screen->findChild<QWidget*>(u"roomMessageSlot"_s), _screen->toolSlot(), &chat()};
        int top = 0;
        for (QWidget* part : order) {
            QVERIFY(part->isVisible());
            QCOMPARE(part->y(), top);
            // A place is as high as the part it holds: no empty space under it.
            if (QLayoutItem* held = part == &chat() ? nullptr : part->layout()->itemAt(0))
                QCOMPARE(part->height(), held->widget()->height());
            // bottom() is the last row inside a part, hence the 1, and 4 is the gap. A part at 0
            // that is 30 high ends at 29, and the next begins at 34.
            top = part->geometry().bottom() + 1 + 4;
        }
        // A picture is written only when the variable names a folder, so an ordinary run leaves no
        // files behind.
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            _navigator->grab().save(u"%1/game_room_%2x%3.png"_s.arg(shot).arg(window.width()).arg(window.height()));
    }

    void theSupportMail()
    {
        QVERIFY(open(1));
        QList<QUrl> opened;
        bool answer = true;
        // The launcher is replaced for the whole process, so the former one is kept and put back
        // at the end. The lambda refers to answer, so changing that variable changes the next
        // reply.
        const BrowserLauncher before = setBrowserLauncher([&](const QUrl& url) {
            opened << url;
            return Pending<bool>::resolved(answer);
        });
        QPushButton* mail = nullptr;
        for (QPushButton* b : _screen->findChildren<QPushButton*>())
            if (b->text() == u"〒"_s)
                mail = b;
        QVERIFY(mail && mail->isEnabled());
        QTest::mouseClick(mail, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return opened.size() == 1; }));
        QCOMPARE(opened[0].scheme(), u"mailto"_s);
        QCOMPARE(opened[0].path(), u"support@localhost"_s);
        // The subject travels percent-encoded in the address and has to be decoded before it can
        // be compared.
        QCOMPARE(QUrlQuery(opened[0]).queryItemValue(u"subject"_s, QUrl::FullyDecoded),
                 u"コルヴァンサポートへのお問い合わせ"_s);
        settle();
        // A mail program that starts needs no notice. The text stays empty until a launch fails.
        QVERIFY(_navigator->snackBar()->currentText().isEmpty());

        answer = false;
        QTest::mouseClick(mail, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !_navigator->snackBar()->currentText().isEmpty(); }));
        // When no mail program starts, the notice gives the address itself, so the user can still
        // write.
        QCOMPARE(_navigator->snackBar()->currentText(), u"メールソフトを起動できませんでした。宛先：support@localhost"_s);
        setBrowserLauncher(before);
    }
};

// The generated code is included after this, since moc needs the class of this source file to be
// complete.
KORVANE_TEST(TestGameRoomPanels)
#include "test_game_room_panels.moc"
