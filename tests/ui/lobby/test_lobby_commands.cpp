/*
 * Presses the lobby's tool bar buttons on a running screen and checks two sides of the result:
 * what the member then sees, and which requests the local service received. A test starts its own
 * LobbyRig with listen, sign-in and open; members and relay games are put into the service before
 * open, so that they are there when the screen asks for its lists. The rig's enter() does for the
 * tests that need nothing put in first. Requests are counted by kind from the start of the rig, so
 * where opening the lobby already causes some, the count is taken before the press and compared
 * with one more.
 */
#include "localservice/lobby_residents.h"
#include "messages/lobby_msg.h"
#include "net/game/recorder_room.h"
#include "net/lobby/lobby_client.h"
#include "support/dialog_probe.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/lobby/lobby_commands.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/recorder/recorder_screen.h"
#include "ui/setup/setup_screen.h"
#include "util/json/json.h"
#include "util/store/notice_store_stub.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace {

// The button is looked up by its present caption, so one that changes with the state has to be
// pressed under the caption it shows now: 対局 becomes 取消 while a seek runs. A failed QVERIFY2
// leaves only this helper; the calling test goes on to its next line with the failure recorded.
void commandsPress(LobbyRig& rig, const QString& label)
{
    QPushButton* button = rig.screen->toolBar()->button(label);
    // The null check comes first, as a room or state may have no button of that caption.
    QVERIFY2(button && button->isEnabled(), qPrintable(label));
    QTest::mouseClick(button, Qt::LeftButton);
    // Pending events are run here, so that callers can look for the dialog or the new page
    // straight after the press.
    spinEvents();
}

// Taps the roster row of that uid.
bool commandsPick(LobbyRig& rig, const QString& uid)
{
    // Rows are keyed by uid and not by name, so members with the same name can be told apart.
    return LobbyRig::tap(rig.screen->rosterPanel()->table(), QStringLiteral("roster-") + uid);
}

// A member record as the service keeps it, ready for addMember. The name is derived from the uid,
// so "r1" shows as "名r1" and distinct uids give distinct names.
Json commandsMember(const QString& uid)
{
    return Json{{"uid", kvjson::fromQString(uid)}, {"name", kvjson::fromQString(QStringLiteral("名") + uid)},
                {"status", "online"}, {"kaikyu", 40}};
}

}  // namespace

// The tests share no rig and may run alone or in any order. Within one test the order matters, as
// request counts and the stored choice carry over from step to step.
class TestLobbyCommands : public QObject {
    Q_OBJECT
private slots:
    // The conditions are shown as rich text in a single label, so the colours are checked in its
    // markup, and the dialog has to be gone once 了解 is pressed.
    void theConditionsShown()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        commandsPress(rig, QStringLiteral("表示"));
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        QVERIFY(shownTexts(dialog).contains(QStringLiteral("コルヴァン － 対局条件（全表示）")));
        // Found by object name. text() returns the markup itself and not the words as shown, which
        // is what lets the spans be compared.
        const auto* text = dialog->findChild<QLabel*>(QStringLiteral("conditions"));
        QVERIFY(text);
        // The heading in red, the labels in blue.
        QVERIFY(text->text().contains(QStringLiteral("<span style=\"color:#e53935\">【対局の基本条件】　公式対局室<br></span>")));
        QVERIFY(text->text().contains(QStringLiteral("<span style=\"color:#2e75b6\">碁盤サイズ：</span>")));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("了解")));
        QVERIFY(!openDialog(rig.navigator.get()));
    }

    // "記録" opens the recorder on the game the member records; closing it asks for the
    // games again with nothing selected.
    void theRecorder()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        // A relay is offered on behalf of a member of the book, got here by the name of the
        // signed-in user.
        const MemberBook::Member me = rig.service.members().enter(rig.user.name);
        GameSetup setup;
        setup.size = 9;
        // Offered before open(), so the lobby's games already include it. With this one game to
        // record, the button needs no selection.
        const QString game = rig.service.relays().offer(me, setup, 0, QStringLiteral("【中継】十段戦"));
        rig.open();
        QVERIFY(rig.started());
        // Opening the lobby has asked for games already; only a count above this one shows that
        // the return from the recorder asked again.
        const int games = rig.received(QStringLiteral("games"));
        commandsPress(rig, QStringLiteral("記録"));
        auto* recorder = qobject_cast<RecorderScreen*>(rig.navigator->currentPage());
        QVERIFY(recorder);
        // The recorder is handed what the lobby knows: the id and title of the game, the number of
        // the room, and the token the member signed in with.
        const RecorderRoom::Args& args = recorder->room().args();
        QCOMPARE(args.gameUrl, rig.service.gameUrl());
        QCOMPARE(args.gameId, game);
        QCOMPARE(args.token, rig.user.wsToken.value_or(QString()));
        QCOMPARE(args.roomId, 0);
        QCOMPARE(args.fallbackTitle, QStringLiteral("【中継】十段戦"));
        // The state is an optional that stays empty until the recorder has heard from the service,
        // so it has to be waited for before it is dereferenced.
        QVERIFY(QTest::qWaitFor([&] { return recorder->room().state().has_value(); }, 5000));
        QCOMPARE(recorder->room().state()->status, QStringLiteral("pregame"));

        QPushButton* back = nullptr;
        // The way back is found by its caption among the recorder's buttons; the pointer stays
        // null if none has it.
        for (QPushButton* b : recorder->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("対局室へ戻る"))
                back = b;
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        // The page to return to is the same screen object, so the lobby has to outlive the
        // recorder opened over it.
        QVERIFY(QTest::qWaitFor([&] { return rig.navigator->currentPage() == rig.screen; }, 5000));
        QVERIFY(rig.receives(QStringLiteral("games"), games + 1));
        QVERIFY(rig.screen->state()._selGames.isEmpty());
    }

    // With two games to record and none selected, the command cannot tell which is meant. It stays
    // on the lobby page and asks for a choice in the snack bar, where a single game would have
    // opened at once.
    void theRecorderNeedsOneGame()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        const MemberBook::Member me = rig.service.members().enter(rig.user.name);
        rig.service.relays().offer(me, {}, 0);
        rig.service.relays().offer(me, {}, 0);
        rig.open();
        QVERIFY(rig.started());
        commandsPress(rig, QStringLiteral("記録"));
        QCOMPARE(rig.navigator->currentPage(), rig.screen.data());
        QCOMPARE(rig.navigator->snackBar()->currentText(), QStringLiteral("記録する対局（［記録］の印の行）を1つお選びください"));
    }

    // The setup screen hands its result back through popWith. A result is sent to the service,
    // followed by a new request for the list; a plain pop carries no result and sends nothing.
    void theConditionsSet()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        const int conds = rig.received(QStringLiteral("set_conds"));
        const int lists = rig.received(QStringLiteral("list"));
        commandsPress(rig, QStringLiteral("条件"));
        auto* setup = qobject_cast<SetupScreen*>(rig.navigator->currentPage());
        QVERIFY(setup);
        QVERIFY(!setup->viewOnly());
        Json chosen = rig.screen->state()._conds;
        // Only this field is changed, and the rest stays as the lobby had it, so the comparisons
        // below also show that the untouched conditions survive the round trip.
        chosen["size_priority"] = Json::array({9, 9, 9});
        setup->popWith(chosen);
        QVERIFY(rig.receives(QStringLiteral("set_conds"), conds + 1));
        QVERIFY(rig.receives(QStringLiteral("list"), lists + 1));
        // Both sides are compared as dumped text, so the whole set of conditions has to match and
        // not just the changed field.
        QCOMPARE(kvjson::dump(rig.service.faults().last(QStringLiteral("/lobby/set_conds"))->json()["conds"]),
                 kvjson::dump(chosen));
        QVERIFY(rig.screen->state()._condsByUser);
        QCOMPARE(kvjson::dump(rig.screen->state()._conds), kvjson::dump(chosen));

        // Closed without confirming: nothing changes.
        commandsPress(rig, QStringLiteral("条件"));
        rig.navigator->pop();
        // A request that should not be sent can only be noticed after it had time to arrive, hence
        // the short wait before the count.
        QTest::qWait(50);
        QCOMPARE(rig.received(QStringLiteral("set_conds")), conds + 1);
    }

    // The text depends on the room: ぽるめ対局室 has the text of a rated room with one more sentence at
    // its end, and 交遊対局室 has a wording of its own.
    void thePlayRequest_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("text");
        const QString free = QStringLiteral(
            "対戦相手が選択されておりませんので、対局条件による全自動セッティングになります。適合者が対局待ち状態にない場合は、対局セッティングされるまで観戦にてお待ち下さい。セッティングされますと音声アナウンスがあります。なお、入室一覧の条件項目から「適合」または「適合※」のリストを選択してから対局ボタンを押すと個人指定の対戦申し込みになります。");
        QTest::newRow("rated") << QStringLiteral("公式対局室") << LobbyMsg::playRequestRated(QStringLiteral("公式対局室"));
        QTest::newRow("porume") << QStringLiteral("ぽるめ対局室")
                                << LobbyMsg::playRequestRated(QStringLiteral("ぽるめ対局室"))
                + QStringLiteral("なお、ぽるめ対局室は一手5秒の直感対局でございます（持ち時間はございません）。");
        QTest::newRow("friendly") << QStringLiteral("交遊対局室") << free;
    }
    // Four presses on one rig, where each step builds on the one before: a cancelled dialog, a
    // confirmed one, the stop of the seek, and a seek without the dialog. The sandbox is declared
    // before the rig and so is destroyed after it.
    void thePlayRequest()
    {
        QFETCH(QString, room);
        QFETCH(QString, text);
        StoreSandbox box;
        LobbyRig rig;
        // The hook changes the arguments before the screen is made from them, which fixes the
        // member type for this test.
        rig.beforeOpen = [](RoomLobbyArgs& args) { args.memberType = QStringLiteral("regular"); };
        QVERIFY(rig.enter(room));
        QCOMPARE(rig.screen->commands()->_playRequestText(), text);
        // Ticked, then 取消: nothing stored, nothing sent.
        commandsPress(rig, QStringLiteral("対局"));
        KvDialog* dialog = openDialog(rig.navigator.get());
        QVERIFY(dialog);
        QVERIFY(shownTexts(dialog).contains(text));
        auto* hide = dialog->findChild<QCheckBox*>();
        QCOMPARE(hide->text(), QStringLiteral("今後は表示しない"));
        QVERIFY(!hide->isChecked());
        // A check box reacts to clicks on its box and label, not on the empty width beside them.
        // The point 8 from the left at half height hits it however wide the dialog makes it.
        QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(8, hide->height() / 2));
        QVERIFY(hide->isChecked());
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("取消")));
        QTest::qWait(50);
        QCOMPARE(rig.received(QStringLiteral("seek")), 0);
        QVERIFY(!notice_store_stub::loadHidePlayRequest(QStringLiteral("taro")));

        // Ticked, then 対局申請: the seek goes and the choice is kept.
        commandsPress(rig, QStringLiteral("対局"));
        // The dialog is a new one, so its check box has to be looked up again; the earlier pointer
        // belonged to the dialog that was closed.
        hide = openDialog(rig.navigator.get())->findChild<QCheckBox*>();
        QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(8, hide->height() / 2));
        QVERIFY(hide->isChecked());
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("対局申請")));
        QVERIFY(rig.receives(QStringLiteral("seek"), 1));
        QVERIFY(notice_store_stub::loadHidePlayRequest(QStringLiteral("taro")));
        // Waited for, as the seek has to go through the service first.
        QTRY_VERIFY(rig.screen->state()._seeking);

        // 取消 stops the seek at once.
        commandsPress(rig, QStringLiteral("取消"));
        // Checked without waiting for an answer: the press itself clears the local state, and the
        // request to the service is checked after it.
        QVERIFY(!rig.screen->state()._seeking);
        QVERIFY(rig.screen->state()._seekRooms.isEmpty());
        QVERIFY(rig.receives(QStringLiteral("cancel"), 1));

        // The next 対局 seeks without the dialog.
        commandsPress(rig, QStringLiteral("対局"));
        // The stored choice now skips the dialog. The count is 2 because it includes the seek
        // confirmed above.
        QVERIFY(!openDialog(rig.navigator.get()));
        QVERIFY(rig.receives(QStringLiteral("seek"), 2));
    }

    // The lesson room takes the seek at the first press, with no choice to hide the dialog stored
    // beforehand.
    void noDialogInTheLessonRoom()
    {
        LobbyRig rig;
        QVERIFY(rig.enter(QStringLiteral("指導対局室")));
        commandsPress(rig, QStringLiteral("対局"));
        QVERIFY(!openDialog(rig.navigator.get()));
        QVERIFY(rig.receives(QStringLiteral("seek"), 1));
    }

    // The member type "pro" comes in with the arguments of open(). The button is still there but
    // disabled, so the test reads it directly and does not use commandsPress, which would fail on
    // it.
    void aTeacherInTheLessonRoomCannotPlay()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        rig.open(QStringLiteral("指導対局室"), 1100, 800, QStringLiteral("pro"));
        spinEvents();
        QVERIFY(!rig.screen->toolBar()->button(QStringLiteral("対局"))->isEnabled());
    }

    // In 公式対局室 a selection does not turn into challenges: 対局 opens a dialog even with two members
    // picked. Cancelling it keeps the selection and sends no challenge.
    void twoMembersWhereNoOneCanBeNamed()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        rig.service.lobby().residents().addMember(0, commandsMember(QStringLiteral("r1")));
        rig.service.lobby().residents().addMember(0, commandsMember(QStringLiteral("r2")));
        rig.open();
        QVERIFY(rig.started());
        QVERIFY(commandsPick(rig, QStringLiteral("r1")));
        QVERIFY(commandsPick(rig, QStringLiteral("r2")));
        QCOMPARE(rig.screen->state()._selUids, (QList<QString>{"r1", "r2"}));
        commandsPress(rig, QStringLiteral("対局"));
        QVERIFY(openDialog(rig.navigator.get()));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("取消")));
        QCOMPARE(rig.screen->state()._selUids, (QList<QString>{"r1", "r2"}));
        QCOMPARE(rig.received(QStringLiteral("challenge")), 0);
    }

    // The members are picked in the order r3, r1, r2, which differs from the order they were added
    // in. The last challenge going to r2 shows that the order of selection counts.
    void threeMembersAtOnceInAMultiGameRoom()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        // The number 2 stands for 交遊対局室, the room opened below; members added under another number
        // would not be in its roster.
        for (const QString& uid : {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")})
            rig.service.lobby().residents().addMember(2, commandsMember(uid));
        rig.open(QStringLiteral("交遊対局室"));
        QVERIFY(rig.started());
        for (const QString& uid : {QStringLiteral("r3"), QStringLiteral("r1"), QStringLiteral("r2")})
            QVERIFY(commandsPick(rig, uid));
        commandsPress(rig, QStringLiteral("対局"));
        QVERIFY(!openDialog(rig.navigator.get()));
        QVERIFY(rig.receives(QStringLiteral("challenge"), 3));
        QCOMPARE(kvjson::stringOr(rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json(), "to"),
                 QStringLiteral("r2"));
        // The selection is used up by the challenges, so a further press would not repeat them.
        QVERIFY(rig.screen->state()._selUids.isEmpty());
    }

    // In a room of one game at a time the selected members are challenged one after another:
    // the service refuses each (it has no scripted opponent here), and each refusal moves the
    // chain on until the queue runs out.
    void twoMembersInTurn()
    {
        LobbyRig rig;
        QVERIFY(rig.listen() && rig.signIn());
        for (const QString& uid : {QStringLiteral("r1"), QStringLiteral("r2")})
            rig.service.lobby().residents().addMember(1, commandsMember(uid));
        rig.open(QStringLiteral("自由対局室"));
        QVERIFY(rig.started());
        for (const QString& uid : {QStringLiteral("r2"), QStringLiteral("r1")})
            QVERIFY(commandsPick(rig, uid));
        commandsPress(rig, QStringLiteral("対局"));
        // The selection has moved into the queue by now, so the roster is free while the chain
        // runs.
        QVERIFY(rig.screen->state()._chainMode);
        QVERIFY(rig.screen->state()._selUids.isEmpty());
        // Two challenges, r1's last: r2's came first, in the order of selection.
        QVERIFY(rig.receives(QStringLiteral("challenge"), 2));
        QCOMPARE(kvjson::stringOr(rig.service.faults().last(QStringLiteral("/lobby/challenge"))->json(), "to"),
                 QStringLiteral("r1"));
        QTRY_VERIFY(rig.screen->state()._challengeQueue.isEmpty());
        // The queue is empty at this point; the wait leaves time for a surplus challenge to show
        // up in the count.
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("challenge")), 2);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
KORVANE_TEST(TestLobbyCommands)
#include "test_lobby_commands.moc"
