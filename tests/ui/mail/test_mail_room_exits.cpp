#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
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
#include "util/async/manual_clock.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace Qt::StringLiterals;
using mail_room_screen::MailBarKey;

namespace {

const QString kExitMe = u"太郎"_s;
const QString kExitThem = u"次郎"_s;

MailQueueItem exitDraft(qint64 game, const QString& kind)
{
    MailMoveDraft row;
    row.gameId = game;
    row.color = 1;
    row.x = kind == u"move"_s ? 2 : -1;
    row.y = kind == u"move"_s ? 2 : -1;
    row.pass = kind == u"pass"_s;
    row.endgame = kind == u"endgame"_s;
    row.opponent = kExitThem;
    return mail_room_screen::queueItem(row);
}

}  // namespace

class TestMailRoomExits : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<KvNavigator> _navigator;
    QPointer<KvPage> _first;
    QPointer<MailRoomScreen> _room;

    bool open()
    {
        auto* client = new MailAnticipationClient(_service->mailBase());
        const auto login = awaitOutcome(client->login(kExitMe, u"pw"_s));
        if (!login || !login->ok())
            return false;
        MailRoomArgs args;
        args.client = client;
        args.displayName = kExitMe;
        args.room = u"交遊メール対局"_s;
        args.kinds = {u"ranking"_s, u"friendly"_s, u"free"_s};
        args.memberTypeLabel = u"正会員"_s;
        args.apiBase = _service->generalBase();
        args.lobbyAddress = _service->lobbyUrl();
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(960, 820);
        _first = new KvPage;
        _navigator->push(_first);
        _room = new MailRoomScreen(std::move(args));
        _navigator->push(_room);
        _navigator->show();
        return QTest::qWaitFor([&] { return _room->state()._queueLoaded; })
               && QTest::qWaitFor([&] { return _service->faults().count(u"/api/mail/pending_sends"_s) > 0; });
    }
    MailRoomState& st() { return _room->state(); }
    KvDialog* dialog(const char* name) const { return _navigator->findChild<KvDialog*>(QLatin1String(name)); }
    bool press(KvDialog* d, const QString& text)
    {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return true;
            }
        return false;
    }
    QAbstractButton* bar(MailBarKey key) const { return _room->rightButtons()->button(key); }
    void shot(const char* name)
    {
        // Looked at by hand: KORVANE_SHOTS=<folder> keeps the pictures.
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (!folder.isEmpty())
            _navigator->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
    }
    qint64 startedGame()
    {
        const qint64 game = _service->mailGames().create(kExitMe, kExitThem);
        MailAnticipationClient me(_service->mailBase());
        awaitOutcome(me.login(kExitMe, u"pw"_s));
        awaitOutcome(me.start(game, 1));
        return game;
    }

private slots:
    void init()
    {
        KvRelogin::end();
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
    }
    void cleanup()
    {
        _navigator.reset();
        _service.reset();
        _clock.reset();
    }

    // 保存 queues the mail to the selected party; the row shows in the sent box with its
    // text and 取消, which takes it back; an endgame row has no 取消.
    void composeAndTakeBack()
    {
        MailInbox::Mail mail;
        mail.to = kExitMe;
        mail.from = kExitThem;
        mail.title = u"ごあいさつ"_s;
        mail.body = u"【お知らせ】\n碁盤：19路"_s;
        mail.personal = true;
        _service->mailInbox().deliver(mail);
        QVERIFY(open());
        QTRY_COMPARE(st()._inbox.size(), 1);
        // The first message shows until one is picked; reporting asks to pick first.
        QCOMPARE(_room->messageView()->textView()->toPlainText(), mail.body);
        QVERIFY(_room->messageView()->reportButton()->isVisible());
        _room->messageView()->reportButton()->click();
        QCOMPARE(_navigator->snackBar()->currentText(), u"通報する書き込みを、先に押して選んでください。"_s);
        _room->composePanel()->titleField()->setText(u"お返事"_s);
        QCOMPARE(st()._title, u"お返事"_s);
        st()._saveCompose();
        QCOMPARE(st()._status, u"一覧で相手のメール・対局を選択してから[保存]してください"_s);
        QVERIFY(awaitOutcome(st()._selectRow(st()._inbox.at(0))));
        st()._saveCompose();
        QCOMPARE(st()._queue.size(), 1);
        QVERIFY(_room->composePanel()->titleField()->text().isEmpty());
        QCOMPARE(st()._status, u"メールを保存しました（[送信]ボタンで送信されます）"_s);
        QVERIFY(bar(MailBarKey::send)->isEnabled());

        const qint64 game = startedGame();
        st()._queue << exitDraft(game, u"endgame"_s);
        st()._switchBox(MailBoxKind::sent);
        st()._selectDraft(st()._queue.at(0));
        QVERIFY(_room->messageView()->takeBackButton()->isVisible());
        QVERIFY(!_room->messageView()->reportButton()->isVisible());
        QVERIFY(_room->messageView()->textView()->toPlainText().startsWith(u"宛先：次郎\n標題：お返事"_s));
        shot("mail_room_lower_queue_row.png");
        st()._selectDraft(st()._queue.at(1));
        QVERIFY(!_room->messageView()->takeBackButton()->isVisible());
        st()._selectDraft(st()._queue.at(0));
        _room->messageView()->takeBackButton()->click();
        QCOMPARE(st()._queue.size(), 1);
        QVERIFY(!st()._selDraft);
    }

    // The progress dialog shows the run and holds the bar's 送信, 表示, trash and 退室;
    // it closes at the end and the messages follow one by one.
    void progressThenMessages()
    {
        QVERIFY(open());
        st()._queue = {mail_room_screen::queueItem(MailDraft{u"事務局"_s, u"質問"_s, u"本文"_s, 0})};
        emit st().changed();
        _service->faults().script(u"/api/mail/messages"_s, Fault::late(1000));
        bar(MailBarKey::send)->click();
        QTRY_VERIFY(dialog("mailSendProgress"));
        QVERIFY(dialog("mailSendProgress")->findChildren<QPushButton*>().isEmpty());
        for (MailBarKey key : {MailBarKey::send, MailBarKey::show, MailBarKey::trash, MailBarKey::leave})
            QVERIFY(!bar(key)->isEnabled());
        QVERIFY(bar(MailBarKey::talk)->isEnabled() && bar(MailBarKey::font)->isEnabled());
        shot("mail_room_send_progress.png");
        QTRY_COMPARE(_service->faults().count(u"/api/mail/messages"_s), 1);
        _clock->advance(1000);
        QTRY_VERIFY(!dialog("mailSendProgress"));
        QTRY_VERIFY(dialog("mailInfo"));
        QVERIFY(st()._queue.isEmpty());
        QVERIFY(press(dialog("mailInfo"), u"了解"_s));
        QTRY_VERIFY(!dialog("mailInfo"));
        QVERIFY(bar(MailBarKey::leave)->isEnabled());
    }

    // Only endgame rows: the yes/no question; a queued move: the three buttons, and
    // "［送信］してから出る" that empties the queue leaves at once; 退室 lands on a fresh
    // login page above the first page.
    void leaving()
    {
        QVERIFY(open());
        const qint64 game = startedGame();
        st()._queue = {exitDraft(game, u"endgame"_s)};
        (void)_room->_leaveToLogin();
        QTRY_VERIFY(dialog("mailLeaveQuestion"));
        QVERIFY(!dialog("mailLeaveRunning"));
        QVERIFY(press(dialog("mailLeaveQuestion"), u"いいえ"_s));
        QTRY_VERIFY(!dialog("mailLeaveQuestion"));
        QVERIFY(_room->isShown());

        st()._queue = {exitDraft(game, u"move"_s)};
        (void)_room->_leaveToLogin();
        QTRY_VERIFY(dialog("mailLeaveRunning"));
        QVERIFY(press(dialog("mailLeaveRunning"), u"［送信］してから出る"_s));
        QTRY_VERIFY(!_room);
        QVERIFY(!dialog("mailLeaveQuestion") && !dialog("mailLeaveRunning"));
        QCOMPARE(_navigator->pages().size(), 2);
        QVERIFY(_navigator->pages().at(0) == _first);
        QVERIFY(qobject_cast<LoginScreen*>(_navigator->pages().at(1)));
        QCOMPARE(_service->faults().count(u"/api/mail/games/%1/play"_s.arg(game)), 1);
    }
};

KORVANE_TEST(TestMailRoomExits)
#include "test_mail_room_exits.moc"
