/*
 * Drives the mail room screen against a service started by the fixture, from composing a mail,
 * through sending the queue, to leaving for the login page. Rows reach the room state's _queue
 * through _saveCompose or by direct assignment, and the tests then act on them through the state,
 * the bar or the dialogs. Results are read back from these, from the service's mailboxes and from
 * its counts by path. A game must be started before a row or notice names it.
 */
#include "localservice/local_service.h"
#include "messages/mail_msg.h"
#include "net/api/server_addresses.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/login/login_screen.h"
#include "ui/mail/mail_compose_panel.h"
#include "ui/mail/mail_message_view.h"
#include "ui/mail/mail_right_buttons.h"
#include "ui/mail/mail_room_screen.h"

#include "mail_room_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace Qt::StringLiterals;
using mail_room_screen::MailBarKey;

namespace {

// The kind "move" sets the point 2,2 with both flags off, while "pass" and "endgame" leave the
// point at -1,-1 and raise their own flag. Any other text gives -1,-1 and no flag.
MailQueueItem exitDraft(qint64 game, const QString& kind)
{
    MailMoveDraft row;
    row.gameId = game;
    row.color = 1;
    row.x = kind == u"move"_s ? 2 : -1;
    row.y = kind == u"move"_s ? 2 : -1;
    row.pass = kind == u"pass"_s;
    row.endgame = kind == u"endgame"_s;
    row.opponent = MailRoomFixture::kThem;
    return mail_room_screen::queueItem(row);
}

}  // namespace

class TestMailRoomExits : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;
    // Set by open() to the bottom page. As a QPointer it turns null if that page is deleted, so
    // leaving() cannot mistake a new page at the same address for it.
    QPointer<KvPage> _first;

    // The room over the login page it was entered from.
    bool open()
    {
        MailRoomArgs args = f.roomArgs();
        args.lobbyAddress = f.service->lobbyUrl();
        // The login page goes on the stack before the room, so that pages().at(0) is the page the
        // room was entered from.
        if (!f.navigator) {
            f.navigator = std::make_unique<KvNavigator>();
            f.navigator->resize(960, 820);
            f.navigator->push(new LoginScreen({f.service->generalBase(), f.service->lobbyUrl(), f.service->gameUrl(),
                                               f.service->mailBase()}));
            f.navigator->show();
        }
        if (!f.openWith(std::move(args)))
            return false;
        _first = f.navigator->pages().at(0);
        // Tests write to _queue directly, so the stored queue has to be loaded first; a load
        // finishing later could disturb their rows. If it never finishes, the wait times out and
        // the caller's QVERIFY fails.
        return QTest::qWaitFor([&] { return f.st()._queueLoaded; });
    }
    // Clicks the first button whose whole text matches, and gives false if there is none. It
    // returns straight after the click, which may close the dialog and delete the buttons left in
    // the list.
    bool press(KvDialog* d, const QString& text)
    {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return true;
            }
        return false;
    }
    QAbstractButton* bar(MailBarKey key) const { return f.room->rightButtons()->button(key); }
    // The game is created straight in the service, then started by a separate client. The login is
    // awaited before the start, which is made as that member.
    qint64 startedGame()
    {
        const qint64 game = f.service->mailGames().create(MailRoomFixture::kMe, MailRoomFixture::kThem);
        MailAnticipationClient me(f.service->mailBase());
        awaitOutcome(me.login(MailRoomFixture::kMe, u"pw"_s));
        awaitOutcome(me.start(game, 1));
        return game;
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // 保存 queues the mail to the selected party; the row shows in the sent box with its
    // text and 取消, which takes it back; an endgame row has no 取消.
    void composeAndTakeBack()
    {
        MailInbox::Mail mail;
        mail.to = MailRoomFixture::kMe;
        mail.from = MailRoomFixture::kThem;
        mail.title = u"ごあいさつ"_s;
        mail.body = u"【お知らせ】\n碁盤：19路"_s;
        mail.personal = true;
        f.service->mailInbox().deliver(mail);
        QVERIFY(open());
        QTRY_COMPARE(f.st()._inbox.size(), 1);
        // The first message shows until one is picked; reporting asks to pick first.
        QCOMPARE(f.room->messageView()->textView()->toPlainText(), mail.body);
        QVERIFY(f.room->messageView()->reportButton()->isVisible());
        f.room->messageView()->reportButton()->click();
        QCOMPARE(f.navigator->snackBar()->currentText(), u"通報する書き込みを、先に押して選んでください。"_s);
        f.room->composePanel()->titleField()->setText(u"お返事"_s);
        QCOMPARE(f.st()._title, u"お返事"_s);
        // No row is picked yet, so nothing is queued and only the status changes. The typed title
        // survives the refusal: the second save below queues it without its being typed again.
        f.st()._saveCompose();
        QCOMPARE(f.st()._status, u"一覧で相手のメール・対局を選択してから[保存]してください"_s);
        QVERIFY(awaitOutcome(f.st()._selectRow(f.st()._inbox.at(0))));
        f.st()._saveCompose();
        QCOMPARE(f.st()._queue.size(), 1);
        QVERIFY(f.room->composePanel()->titleField()->text().isEmpty());
        QCOMPARE(f.st()._status, u"メールを保存しました（[送信]ボタンで送信されます）"_s);
        QVERIFY(bar(MailBarKey::send)->isEnabled());

        const qint64 game = startedGame();
        // Appended after the saved mail, so at(0) is the mail and at(1) the endgame row in the
        // selections below.
        f.st()._queue << exitDraft(game, u"endgame"_s);
        f.st()._switchBox(MailBoxKind::sent);
        f.st()._selectDraft(f.st()._queue.at(0));
        QVERIFY(f.room->messageView()->takeBackButton()->isVisible());
        QVERIFY(!f.room->messageView()->reportButton()->isVisible());
        QVERIFY(f.room->messageView()->textView()->toPlainText().startsWith(u"宛先：次郎\n標題：お返事"_s));
        f.shot("mail_room_lower_queue_row.png");
        f.st()._selectDraft(f.st()._queue.at(1));
        QVERIFY(!f.room->messageView()->takeBackButton()->isVisible());
        // The button acts on the selected row, so the mail is selected again first. Afterwards
        // only the endgame row is left, and _selDraft is empty rather than naming the row taken
        // away.
        f.st()._selectDraft(f.st()._queue.at(0));
        f.room->messageView()->takeBackButton()->click();
        QCOMPARE(f.st()._queue.size(), 1);
        QVERIFY(!f.st()._selDraft);
    }

    // On the office's row about a game, the compose note names the office, and the mail
    // written there reaches the office's box, naming the game, not the opponent's inbox.
    void officeRowMailGoesToTheOffice()
    {
        const qint64 game = startedGame();
        MailInbox::Mail notice;
        notice.to = MailRoomFixture::kMe;
        notice.from = u"事務局"_s;
        notice.title = u"対局が始まりました"_s;
        notice.body = u"黒 太郎、白 次郎 の対局です。"_s;
        notice.gameId = game;
        notice.kind = u"free"_s;
        notice.gameStatus = u"playing"_s;
        notice.hasKifu = true;
        notice.personal = false;
        f.service->mailInbox().deliver(notice);
        QVERIFY(open());
        QTRY_COMPARE(f.st()._inbox.size(), 1);
        f.st()._switchKind(u"free"_s);
        QVERIFY(awaitOutcome(f.st()._selectRow(f.st()._inbox.at(0))));
        QTRY_VERIFY(f.shows(f.room->composePanel(), u"宛先：事務局"_s));
        QVERIFY(f.shows(f.room->composePanel(), MailMsg::composeGameNote(game)));
        f.room->composePanel()->titleField()->setText(u"時間について"_s);
        f.room->composePanel()->bodyField()->setPlainText(u"持ち時間を確かめたいのですが。"_s);
        QPushButton* save = f.button(f.room->composePanel(), u"保存"_s);
        QVERIFY(save);
        save->click();
        QCOMPARE(f.st()._queue.size(), 1);
        bar(MailBarKey::send)->click();
        // Both conditions are needed: an empty queue alone does not show that the sending run is
        // over.
        QTRY_VERIFY(f.st()._queue.isEmpty() && !f.st()._sending);

        const QList<Json> office = f.service->mailInbox().inbox(u"事務局"_s);
        QCOMPARE(office.size(), 1);
        QCOMPARE(kvjson::stringOr(office.at(0), "from"), MailRoomFixture::kMe);
        QCOMPARE(kvjson::stringOr(office.at(0), "title"), u"時間について"_s);
        // The office gets the game's number in front of the text: for game 12 the body starts with
        // 対局#12 について, then a blank line, then what was typed.
        QCOMPARE(kvjson::stringOr(office.at(0), "body"), u"対局#%1 について\n\n持ち時間を確かめたいのですが。"_s.arg(game));
        QVERIFY(f.service->mailGames().attached(game).isEmpty());
        for (const Json& mail : f.service->mailInbox().inbox(MailRoomFixture::kThem))
            QVERIFY(kvjson::stringOr(mail, "title") != u"時間について"_s);
        QCOMPARE(f.service->faults().count(u"/api/mail/games/%1/attach_message"_s.arg(game)), 0);
        QTRY_VERIFY(f.dialog("mailInfo"));
        QCOMPARE(f.infoText(), u"事務局へお送りしました（"_s + server_addresses::supportMail() + u" へメールで届きます）。"_s);
    }

    // The progress dialog shows the run and holds the bar's 送信, 表示, trash and 退室;
    // it closes at the end and the messages follow one by one.
    void progressThenMessages()
    {
        QVERIFY(open());
        f.st()._queue = {mail_room_screen::queueItem(MailDraft{u"事務局"_s, u"質問"_s, u"本文"_s, 0})};
        // Assigning _queue sends no signal, so changed() is emitted by hand to let the bar follow.
        // A click() on a button still disabled would do nothing.
        emit f.st().changed();
        f.service->faults().script(u"/api/mail/messages"_s, Fault::late(1000));
        bar(MailBarKey::send)->click();
        QTRY_VERIFY(f.dialog("mailSendProgress"));
        QVERIFY(f.dialog("mailSendProgress")->findChildren<QPushButton*>().isEmpty());
        for (MailBarKey key : {MailBarKey::send, MailBarKey::show, MailBarKey::trash, MailBarKey::leave})
            QVERIFY(!bar(key)->isEnabled());
        QVERIFY(bar(MailBarKey::talk)->isEnabled() && bar(MailBarKey::font)->isEnabled());
        f.shot("mail_room_send_progress.png");
        // The request has to reach the service before the clock moves. Advancing earlier would
        // spend the 1000 before the delayed answer is waiting for it, and the progress dialog
        // would stay.
        QTRY_COMPARE(f.service->faults().count(u"/api/mail/messages"_s), 1);
        f.clock->advance(1000);
        QTRY_VERIFY(!f.dialog("mailSendProgress"));
        QTRY_VERIFY(f.dialog("mailInfo"));
        QVERIFY(f.st()._queue.isEmpty());
        QVERIFY(press(f.dialog("mailInfo"), u"了解"_s));
        QTRY_VERIFY(!f.dialog("mailInfo"));
        QVERIFY(bar(MailBarKey::leave)->isEnabled());
    }

    // Only endgame rows: the yes/no question; a queued move: the three buttons, and
    // "［送信］してから出る" that empties the queue leaves at once; 退室 lands on a fresh
    // login page above the login page the room was entered from.
    void leaving()
    {
        QVERIFY(open());
        const qint64 game = startedGame();
        f.st()._queue = {exitDraft(game, u"endgame"_s)};
        (void)f.room->_leaveToLogin();
        // Leaving waits for the answer to this dialog, which the test itself gives below, so the
        // call's result is dropped rather than awaited.
        QTRY_VERIFY(f.dialog("mailLeaveQuestion"));
        QVERIFY(!f.dialog("mailLeaveRunning"));
        QVERIFY(press(f.dialog("mailLeaveQuestion"), u"いいえ"_s));
        QTRY_VERIFY(!f.dialog("mailLeaveQuestion"));
        QVERIFY(f.room->isShown());

        // The move belongs to a game really started in the service, because the room leaves at
        // once only if sending empties the queue.
        f.st()._queue = {exitDraft(game, u"move"_s)};
        (void)f.room->_leaveToLogin();
        QTRY_VERIFY(f.dialog("mailLeaveRunning"));
        QVERIFY(press(f.dialog("mailLeaveRunning"), u"［送信］してから出る"_s));
        // f.room turns null when the room goes, so the checks from here on use the navigator and
        // the service, not the room or its state.
        QTRY_VERIFY(!f.room);
        QVERIFY(!f.dialog("mailLeaveQuestion") && !f.dialog("mailLeaveRunning"));
        QCOMPARE(f.navigator->pages().size(), 2);
        QVERIFY(f.navigator->pages().at(0) == _first);
        QVERIFY(qobject_cast<LoginScreen*>(f.navigator->pages().at(1)) && f.navigator->pages().at(1) != _first);
        QCOMPARE(f.service->faults().count(u"/api/mail/games/%1/play"_s.arg(game)), 1);
    }
};

KORVANE_TEST(TestMailRoomExits)
#include "test_mail_room_exits.moc"
