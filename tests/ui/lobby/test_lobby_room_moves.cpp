/*
 * Drives the lobby screen against the rig's local service and checks what the member can do from a
 * room: move to another one, rest, get office notices, visit the mail room and open the guide.
 * Each test builds its own LobbyRig, enters a room, presses the screen's buttons or calls its
 * handlers, then compares the screen's state with what the service recorded. The recorded counts
 * run on from the start of the rig, so a test takes a count before an action or knows the total it
 * expects. Tests about polling put a ManualClock before the rig and move time by hand.
 */
#include "net/lobby/lobby_client.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/dialog_probe.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/game_screen.h"
#include "ui/lobby/lobby_app_bar.h"
#include "ui/lobby/lobby_basic_info_card.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_room_moves.h"
#include "ui/lobby/lobby_sub_row.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/lobby/telop_bar.h"
#include "ui/login/login_screen.h"
#include "ui/mail/mail_room_screen.h"
#include "util/async/manual_clock.h"
#include "util/close/close_guard_346.h"
#include "util/json/json.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/store/notice_store_stub.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace {

// The service counts requests by path, so the count of this one tells how often the inbox was
// read, by the lobby's poll and by the mail room's own refresh alike.
const QString kMovesInbox = QStringLiteral("/api/mail/inbox");

// Reads the body of the newest request the service recorded under /lobby/ for the type. It does
// not wait: with nothing recorded yet it returns a default Json, so callers first wait with
// receives() for the request or for a later one.
Json movesLast(LobbyRig& rig, const QString& type)
{
    const std::optional<LocalRequest> sent = rig.service.faults().last(QStringLiteral("/lobby/") + type);
    return sent ? sent->json() : Json();
}

// Chooses a room in the room-move dialog of the basic information card.
bool movesChoose(LobbyRig& rig, const QString& room)
{
    QTest::mouseClick(rig.screen->basicInfoCard()->roomMoveButton(), Qt::LeftButton);
    KvDialog* dialog = openDialog(rig.navigator.get());
    if (!dialog)
        return false;
    // Looks the entry up by object name, which is the plain room name. The caption can differ:
    // 自由対局室 is shown with （無料会員） after it.
    auto* entry = dialog->findChild<QRadioButton*>(room);
    if (!entry)
        return false;
    // On the entry's mark.
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
    // The click on the entry is the whole choice; no button confirms it. Callers check the room
    // and the closed dialog right after the return without waiting, so pending events have to run
    // here.
    spinEvents();
    return true;
}

}  // namespace

// QtTest runs each private slot as a test of its own, and a slot ending in _data supplies the rows
// for the slot it is named after. There are no members, so nothing carries over from one test to
// the next.
class TestLobbyRoomMoves : public QObject {
    Q_OBJECT
private slots:
    void aRoomMoveOnTheSameSocket()
    {
        ManualClock clock;  // no poll of the room comes between
        // Declared after the clock, so it is destroyed before it and no timer of the rig outlives
        // the clock it runs on. The other tests with a clock keep this order.
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Entering the room has already sent requests of the same types. The length of the list so
        // far marks where those of the move begin.
        const qsizetype before = rig.service.lobby().receivedTypes().size();
        const int games = rig.received(QStringLiteral("games"));
        QVERIFY(movesChoose(rig, QStringLiteral("交遊対局室")));
        QVERIFY(!openDialog(rig.navigator.get()));
        QCOMPARE(rig.screen->state()._room, QStringLiteral("交遊対局室"));
        QCOMPARE(rig.screen->appBar()->title(), QStringLiteral("コルヴァン － 交遊対局室"));
        // The move's own requests, and the room's again once the line is online in it.
        QVERIFY(rig.receives(QStringLiteral("games"), games + 2));
        // The wait above makes sure these four have arrived. Only they are compared, so what the
        // room asks again afterwards may come in any order.
        QCOMPARE(rig.service.lobby().receivedTypes().mid(before, 4), (QStringList{"online", "set_conds", "list", "games"}));
        const Json online = movesLast(rig, QStringLiteral("online"));
        // 2 is the number of 交遊対局室, the same one the seek test below uses for it.
        QCOMPARE(online["room"].get<qint64>(), 2);
        QCOMPARE(online["review_span"].get<qint64>(), 18);
        QVERIFY(online.contains("token"));
        QCOMPARE(movesLast(rig, QStringLiteral("games"))["room"].get<qint64>(), 2);
        // Still one link: the move sends online again, with a token, on the open socket. A
        // reconnect could leave the room right and yet fail here.
        QCOMPARE(rig.service.lobby().connectionCount(), 1);
        // The room's roster comes back on the same link.
        QTRY_COMPARE(rig.screen->basicInfoCard()->roomText(), QStringLiteral("交遊対局室"));

        // The current room again: nothing is sent before a roster request that follows
        // on the same link.
        const qsizetype now = rig.service.lobby().receivedTypes().size();
        const int lists = rig.received(QStringLiteral("list"));
        QVERIFY(movesChoose(rig, QStringLiteral("交遊対局室")));
        // That nothing was sent cannot be waited for, so this request serves as a marker. Requests
        // on one link arrive in order: whatever the choice had sent would stand before this list
        // in the tail compared below.
        rig.screen->state()._lobby->requestList();
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        QCOMPARE(rig.service.lobby().receivedTypes().mid(now), QStringList{"list"});
    }

    void theDialogListsTheRooms()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        rig.open(QStringLiteral("自由対局室"));
        QTest::mouseClick(rig.screen->basicInfoCard()->roomMoveButton(), Qt::LeftButton);
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        QStringList entries;
        // The star marks the checked entry, so a single comparison covers the order, the captions
        // and the selection.
        for (const QRadioButton* entry : dialog->findChildren<QRadioButton*>())
            entries << entry->text() + (entry->isChecked() ? QStringLiteral("*") : QString());
        QCOMPARE(entries, (QStringList{"イベント対局", "タイトル棋戦", "公式対局室", "ぽるめ対局室", "交遊対局室",
                                       "指導対局室", "自由対局室（無料会員）*"}));
        // These three are shown as text but are missing from the entries above, so the member
        // cannot choose them.
        QVERIFY(shownTexts(dialog).contains(QStringLiteral("コルヴァン － 対局室")));
        QVERIFY(shownTexts(dialog).contains(QStringLiteral("プロ対局室")));
        QVERIFY(shownTexts(dialog).contains(QStringLiteral("ネット対局")));
    }

    void aQueuedSeekShowsAtOnce()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Raises the client's signal by hand, as if the service had reported a seek waiting in
        // room 2. The member is in another room, so the list is kept but _seeking stays false.
        emit rig.screen->state()._lobby->seekRooms({2});
        QTRY_COMPARE(rig.screen->state()._seekRooms, (QList<qint64>{2}));
        QVERIFY(!rig.screen->state()._seeking);
        rig.screen->roomMoves()->_switchNetRoom(QStringLiteral("交遊対局室"));
        // Checked without waiting: the switch itself has to find room 2 in _seekRooms and set
        // _seeking, before any answer from the service.
        QVERIFY(rig.screen->state()._seeking);
        QVERIFY(rig.screen->toolBar()->button(QStringLiteral("取消")));
    }

    void professionalRoomButtons_data()
    {
        QTest::addColumn<QString>("room");
        // The names of the enabled buttons, joined by a space. An empty value means more than
        // closed: neither button may exist in that room.
        QTest::addColumn<QString>("buttons");
        QTest::newRow("タイトル棋戦") << QStringLiteral("タイトル棋戦") << QStringLiteral("イベント対局");
        QTest::newRow("イベント対局") << QStringLiteral("イベント対局") << QStringLiteral("タイトル棋戦");
        QTest::newRow("プロ対局室") << QStringLiteral("プロ対局室") << QStringLiteral("イベント対局 タイトル棋戦");
        QTest::newRow("公式対局室") << QStringLiteral("公式対局室") << QString();
    }
    void professionalRoomButtons()
    {
        QFETCH(QString, room);
        QFETCH(QString, buttons);
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        rig.open(room);
        QStringList open;
        for (const QString& name : {QStringLiteral("イベント対局"), QStringLiteral("タイトル棋戦")}) {
            QPushButton* button = rig.screen->subRow()->button(name);
            // Both buttons exist or neither does, whichever of them is enabled. In タイトル棋戦 both are
            // found, but only イベント対局 is enabled, so the joined text below is イベント対局: a room's
            // button to itself stays closed.
            QCOMPARE(bool(button), !buttons.isEmpty());
            if (button && button->isEnabled())
                open << name;
        }
        QCOMPARE(open.join(u' '), buttons);
    }

    // The screens that are still to come show their buttons closed.
    void buttonsOfLaterScreensWait()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        rig.open(QStringLiteral("指導対局室"));
        QPushButton* lesson = rig.screen->subRow()->button(QStringLiteral("指導対局の設定"));
        QVERIFY(lesson && !lesson->isEnabled());
        rig.screen->roomMoves()->_switchNetRoom(QStringLiteral("公式対局室"));
        // In a room without lessons the button is gone, not just disabled.
        QVERIFY(!rig.screen->subRow()->button(QStringLiteral("指導対局の設定")));
    }

    void restAndBack()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("休憩")), Qt::LeftButton);
        QVERIFY(rig.screen->state()._away);
        QVERIFY(rig.receives(QStringLiteral("away"), 1));
        QVERIFY(movesLast(rig, QStringLiteral("away"))["away"] == true);
        spinEvents();
        // The same place now offers 解除 instead of 休憩, so the button is looked up again after the
        // events have run; a pointer kept from before could be stale.
        QVERIFY(rig.screen->subRow()->button(QStringLiteral("解除")));
        // Resting closes the conditions and the play button.
        QVERIFY(!rig.screen->toolBar()->button(QStringLiteral("条件"))->isEnabled());
        QVERIFY(!rig.screen->toolBar()->button(QStringLiteral("対局"))->isEnabled());
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("解除")), Qt::LeftButton);
        // The count is the total since the rig started: the first away carried true, this second
        // one false.
        QVERIFY(rig.receives(QStringLiteral("away"), 2));
        QVERIFY(movesLast(rig, QStringLiteral("away"))["away"] == false);
        spinEvents();
        QVERIFY(rig.screen->toolBar()->button(QStringLiteral("対局"))->isEnabled());
    }

    void threeOfficeNoticesOneDialog()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        // Six letters with three different counts: three notices, 次郎's letter and 対局#5 make 5
        // unread. Only the three notices count for the office, since 次郎 is another sender and 対局#5
        // has false as its last argument. 既読 is already read and counts nowhere.
        MailInbox& inbox = rig.service.mailInbox();
        for (int i = 0; i < 3; ++i)
            inbox.deliver(QStringLiteral("taro"), QStringLiteral("事務局"), QStringLiteral("お知らせ"), true, true);
        inbox.deliver(QStringLiteral("taro"), QStringLiteral("次郎"), QStringLiteral("こんにちは"), true, true);
        inbox.deliver(QStringLiteral("taro"), QStringLiteral("事務局"), QStringLiteral("対局#5"), true, false);
        inbox.deliver(QStringLiteral("taro"), QStringLiteral("事務局"), QStringLiteral("既読"), false, true);
        rig.open();
        QVERIFY(rig.started());
        QTRY_COMPARE(rig.screen->state()._officeUnread, 3);
        QCOMPARE(rig.screen->state()._mailUnread, 5);
        QCOMPARE(rig.service.faults().last(kMovesInbox)->query, QStringLiteral("user=taro"));
        const QStringList row = shownTexts(rig.screen->subRow());
        QVERIFY(row.contains(QStringLiteral("お知らせ 3")));
        // The list is searched for a whole text, so a 5 inside a longer label would not do.
        QVERIFY(row.contains(QStringLiteral("5")));
        QCOMPARE(rig.screen->telop()->text(), lesson_logic_227::lessonTelopNotice(3));

        QTRY_VERIFY(openDialog(rig.navigator.get()));
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(shownTexts(dialog).contains(QStringLiteral("事務局からのお知らせ")));
        QVERIFY(shownTexts(dialog).contains(
            QStringLiteral("事務局からのお知らせが3件届いております。\n［〒対局］をお開きになって、お確かめくださいませ。")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        QVERIFY(!openDialog(rig.navigator.get()));

        // A fourth one, 30 s later: the counts follow, the dialog does not come again.
        inbox.deliver(QStringLiteral("taro"), QStringLiteral("事務局"), QStringLiteral("お知らせ"), true, true);
        // Taken before the clock moves. 29,999 ms must bring no poll and 1 ms more must bring one,
        // which fixes the interval at exactly 30 s.
        const int polls = rig.service.faults().count(kMovesInbox);
        clock.advance(29'999);
        // The clock stands still here, but requests travel in real time. The pause gives a poll
        // sent too early the chance to arrive and be counted.
        QTest::qWait(50);
        QCOMPARE(rig.service.faults().count(kMovesInbox), polls);
        clock.advance(1);
        QTRY_COMPARE(rig.screen->state()._officeUnread, 4);
        QVERIFY(shownTexts(rig.screen->subRow()).contains(QStringLiteral("お知らせ 4")));
        QCOMPARE(rig.screen->telop()->text(), lesson_logic_227::lessonTelopNotice(4));
        // The new counts are already shown, so a second dialog would be due about now; the pause
        // lets it appear before the check that there is none.
        QTest::qWait(50);
        spinEvents();
        QVERIFY(!openDialog(rig.navigator.get()));

        // Read at last: the server's notice or the welcome again.
        inbox.readAll(QStringLiteral("taro"));
        clock.advance(30'000);
        QTRY_COMPARE(rig.screen->state()._officeUnread, 0);
        QCOMPARE(rig.screen->telop()->text(),
                 QStringLiteral("コルヴァンへようこそ。初級者からコルヴァン八段まで何度でも挑戦できます。"));
    }

    void theInboxPollPausesAndStops()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 1);
        // Logged in once; later polls keep the token.
        QCOMPARE(rig.service.faults().count(QStringLiteral("/api/mail/auth/login")), 1);
        // Open boards hold the poll back. 90 s would be three intervals, yet the count stays at 1;
        // once the boards are closed, a single interval brings the second poll.
        rig.screen->setBoardsOpen(true);
        clock.advance(90'000);
        QTest::qWait(50);
        QCOMPARE(rig.service.faults().count(kMovesInbox), 1);
        rig.screen->setBoardsOpen(false);
        clock.advance(30'000);
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 2);
        QCOMPARE(rig.service.faults().count(QStringLiteral("/api/mail/auth/login")), 1);
        rig.navigator->removePage(rig.screen);
        // Ten intervals after the page was removed: a timer that outlived it would raise the count
        // above 2.
        clock.advance(300'000);
        QTest::qWait(50);
        QCOMPARE(rig.service.faults().count(kMovesInbox), 2);
    }

    void withoutPasswordNoPollAndNoMailRoom()
    {
        ManualClock clock;
        LobbyRig rig;
        // Runs before the lobby opens, so it never sees a password. Entering the lobby still
        // works; only the mail side depends on it.
        rig.beforeOpen = [](RoomLobbyArgs& args) { args.password.clear(); };
        QVERIFY(rig.enter());
        clock.advance(60'000);
        QTest::qWait(50);
        // Not even the first poll, which the other tests see right after entering, may be sent.
        QCOMPARE(rig.service.faults().count(kMovesInbox), 0);
        QCOMPARE(rig.screen->state()._mailUnread, 0);
        QCOMPARE(rig.screen->state()._officeUnread, 0);
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("〒対局")), Qt::LeftButton);
        QCOMPARE(rig.navigator->snackBar()->currentText(),
                 QStringLiteral("メール対局室へは、ログイン画面でメール対局を選んで入室してください"));
        QCOMPARE(rig.navigator->currentPage(), rig.screen.data());
    }

    void theMailRoomAndBack_data()
    {
        // What the mail room hands back, then the room the lobby must end in. The rig enters
        // 公式対局室, so only a different real-time room changes it: a correspondence room is no room
        // of the lobby and leaves it where it was.
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("room");
        QTest::newRow("a real-time room") << QStringLiteral("交遊対局室") << QStringLiteral("交遊対局室");
        QTest::newRow("the current room") << QStringLiteral("公式対局室") << QStringLiteral("公式対局室");
        QTest::newRow("a correspondence room") << QStringLiteral("交遊メール対局") << QStringLiteral("公式対局室");
        QTest::newRow("nothing") << QString() << QStringLiteral("公式対局室");
    }
    void theMailRoomAndBack()
    {
        QFETCH(QString, result);
        QFETCH(QString, room);
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Waits for the lobby's entry poll, so that the later counts can be told apart: 1 is this
        // poll, 2 the mail room's refresh, 3 the poll on coming back.
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 1);
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("〒対局")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MailRoomScreen*>(rig.navigator->currentPage()));
        auto* mail = qobject_cast<MailRoomScreen*>(rig.navigator->currentPage());
        // The room's own first refresh, after its first frame, reads the inbox as well.
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 2);
        const MailRoomArgs& args = mail->args();
        QCOMPARE(args.displayName, QStringLiteral("taro"));
        QCOMPARE(args.room, QString());
        QCOMPARE(args.kinds, (QStringList{"ranking", "friendly", "free"}));
        QVERIFY(!args.kids);
        QCOMPARE(args.memberTypeLabel, QStringLiteral("正会員"));
        QCOMPARE(args.apiBase, rig.service.generalBase());
        QCOMPARE(args.wsToken, rig.user.wsToken);
        QVERIFY(!args.mustChangePassword);
        // The password is not handed over. The mail room gets the client the lobby has already
        // logged in, so that client must hold a token.
        QVERIFY(args.password.isEmpty());
        QVERIFY(args.openerFlag);
        QVERIFY(args.client && args.client->token());
        const int spans = rig.received(QStringLiteral("review_span"));
        if (result.isEmpty())
            rig.navigator->pop();
        else
            mail->_roomMoveChosen(result);
        // Back in the lobby: the study span, a poll, and perhaps the room.
        QVERIFY(rig.receives(QStringLiteral("review_span"), spans + 1));
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 3);
        // In three of the rows the room must not change. The pause lets an unwanted move happen
        // before the room is compared.
        QTest::qWait(50);
        spinEvents();
        QCOMPARE(rig.screen->state()._room, room);
    }

    // 退室 in the mail room entered by 〒対局 ends at a fresh login page alone: the lobby
    // under it closes with its link, so the member leaves the room's roster, and a second
    // press changes nothing.
    void leavingTheMailRoomClosesTheLobby()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        QCOMPARE(rig.service.lobby().connectionCount(), 1);
        QVERIFY(rig.service.lobby().condsOf(rig.uid()));
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("〒対局")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MailRoomScreen*>(rig.navigator->currentPage()));
        // A QPointer turns null when the screen is deleted, so the second press below is made only
        // while the room still exists.
        QPointer<MailRoomScreen> mail = qobject_cast<MailRoomScreen*>(rig.navigator->currentPage());
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 2);

        (void)mail->_leaveToLogin();
        if (mail)
            (void)mail->_leaveToLogin();
        QTRY_VERIFY(rig.navigator->pages().size() == 1 && qobject_cast<LoginScreen*>(rig.navigator->currentPage()));
        QTRY_VERIFY(!rig.screen && !mail);
        QTRY_COMPARE(rig.service.lobby().connectionCount(), 0);
        QVERIFY(!rig.service.lobby().condsOf(rig.uid()));
        // A second login page opened late by the second press would show up during this pause.
        QTest::qWait(50);
        QCOMPARE(rig.navigator->pages().size(), 1);
    }

    // A game the lobby plays under the mail room is not closed without the lobby's own
    // question: 退室しない keeps everything, 退室する closes the lobby with the room.
    void leavingTheMailRoomAsksWhileAGameIsPlayed()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Only the address matters: it is the key under which the guard is held and released. No
        // real game runs; the callback alone reports one as being played.
        int game = 0;
        CloseGuard::hold(&game, [] { return std::optional<CloseReason>(CloseReason::playing); });
        // A failed check returns from the test at once, and the hold would then stay for the tests
        // after it. The scope guard releases it on every way out, before the rig is destroyed.
        const auto release = qScopeGuard([&game] { CloseGuard::release(&game); });
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("〒対局")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MailRoomScreen*>(rig.navigator->currentPage()));
        QPointer<MailRoomScreen> mail = qobject_cast<MailRoomScreen*>(rig.navigator->currentPage());
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 2);

        (void)mail->_leaveToLogin();
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        QVERIFY(shownTexts(openDialog(rig.navigator.get())).contains(QStringLiteral("対局室を退室しますか？")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("退室しない")));
        QTRY_VERIFY(!openDialog(rig.navigator.get()));
        // Staying must leave both screens alive, with the mail room on top and the lobby's link
        // open.
        QVERIFY(mail && rig.screen);
        QCOMPARE(rig.navigator->currentPage(), mail.data());
        QCOMPARE(rig.service.lobby().connectionCount(), 1);

        (void)mail->_leaveToLogin();
        // The refusal is not remembered: leaving again asks again.
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("退室する")));
        QTRY_VERIFY(rig.navigator->pages().size() == 1 && qobject_cast<LoginScreen*>(rig.navigator->currentPage()));
        QTRY_COMPARE(rig.service.lobby().connectionCount(), 0);
    }

    void theMailRoomRefuses()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // The lobby's first poll logs in to the mail service too. Waiting for it keeps the
        // scripted refusal for the login made by the button.
        QTRY_COMPARE(rig.service.faults().count(kMovesInbox), 1);
        rig.service.faults().script(QStringLiteral("/api/mail/auth/login"),
                                    Fault::answerWith(403, R"({"ok":false,"reason":"ただいま準備中です"})"));
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("〒対局")), Qt::LeftButton);
        // The part after the colon is the reason from the body of the 403 answer.
        QTRY_COMPARE(rig.navigator->snackBar()->currentText(), QStringLiteral("メール対局室に入室できません：ただいま準備中です"));
        QCOMPARE(rig.navigator->currentPage(), rig.screen.data());
    }

    void theGuide()
    {
        // The test writes taro's stored choice about the explanation, so the sandbox comes first
        // and lasts longer than the rig.
        StoreSandbox sandbox;
        LobbyRig rig;
        QVERIFY(rig.enter());
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("案内")), Qt::LeftButton);
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        const QStringList texts = shownTexts(dialog);
        QVERIFY(texts.contains(QStringLiteral("コルヴァン － 案内")));
        QVERIFY(texts.contains(QStringLiteral("正会員 taro さん コルヴァンへようこそ！")));
        QVERIFY(texts.contains(QStringLiteral("対局室：公式対局室")));
        QVERIFY(texts.contains(QStringLiteral("上のボタンをタップして、必ず着手練習を行ってください。")));
        // Nothing has been hidden yet, so the guide has nothing to bring back.
        QVERIFY(!dialogButton(dialog, QStringLiteral("［対局］の説明の窓を、また出す")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("着手練習（練習碁盤）")));
        auto* board = qobject_cast<GameScreen*>(rig.navigator->currentPage());
        QVERIFY(board);
        QCOMPARE(board->mode(), GameMode::realtime);
        // Opening the practice board also closes the guide. The pop that follows returns to the
        // lobby, whose 案内 button is needed again.
        QVERIFY(!openDialog(rig.navigator.get()));
        rig.navigator->pop();

        // After the member hid the play request's explanation, the guide offers it again.
        notice_store_stub::saveHidePlayRequest(QStringLiteral("taro"), true);
        QTest::mouseClick(rig.screen->subRow()->button(QStringLiteral("案内")), Qt::LeftButton);
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("［対局］の説明の窓を、また出す")));
        // The press clears the stored choice and closes the guide in one step.
        QVERIFY(!notice_store_stub::loadHidePlayRequest(QStringLiteral("taro")));
        QVERIFY(!openDialog(rig.navigator.get()));
    }
};

// Registers the class with the test runner. Q_OBJECT is used inside a .cpp file, so the moc output
// has to be included after the class.
KORVANE_TEST(TestLobbyRoomMoves)
#include "test_lobby_room_moves.moc"
