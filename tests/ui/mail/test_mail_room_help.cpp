/*
 * Runs the mail room screen against the fixture's local service and checks the guide dialog, the
 * home button and replying. Before each test the fixture is started and the browser launcher is
 * swapped out; afterwards both are undone. A test opens the room through open(), presses buttons
 * or calls the room's state directly, then compares the widgets and that shared state. Mail has to
 * be delivered before the room opens, because the reply test waits for its inbox to fill from the
 * service.
 */
#include "localservice/local_service.h"
#include "net/api/server_addresses.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_help.h"
#include "net/mail/mail_room_state.h"
#include "support/await_outcome.h"
#include "support/line_pitch.h"
#include "support/test_registry.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_compose_panel.h"
#include "ui/mail/mail_right_buttons.h"
#include "ui/mail/mail_room_screen.h"
#include "util/app/url_opener.h"

#include "mail_room_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>

#include <memory>

using namespace Qt::StringLiterals;
using mail_room_screen::MailBarKey;

class TestMailRoomHelp : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;
    // The launcher is set for the whole program, so the one found in init() is kept here and put
    // back in cleanup().
    BrowserLauncher _previous;

    // Waits for the stored queue only if the room opened; a false result means that either step
    // failed.
    bool open(QSize window = {960, 820})
    {
        return f.openWith(f.roomArgs(), window) && QTest::qWaitFor([&] { return f.st()._queueLoaded; });
    }
    // The bars are rebuilt on each change: the live button is the enabled one.
    QPushButton* button(QWidget* in, const QString& text) const
    {
        for (QPushButton* b : in->findChildren<QPushButton*>())
            if (b->text() == text && b->isEnabled())
                return b;
        // Null also covers a button that exists but is disabled, so a caller that clicks the
        // result at once relies on it being enabled.
        return nullptr;
    }

private slots:
    void init()
    {
        QVERIFY(f.start());
        // The setter hands back the launcher it replaces; the empty one stands for a machine
        // without a browser.
        _previous = setBrowserLauncher({});
    }
    void cleanup()
    {
        setBrowserLauncher(_previous);
        f.stop();
    }

    // The guide's body is 520 × 420 at most, fitted to the window; it holds the whole
    // text with red headings and closes with 閉じる.
    void helpDialog_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("body");
        QTest::newRow("large") << QSize(960, 900) << QSize(520, 420);
        // These rows fit a height of window less 220, held between 160 and 420: 500 gives 280, 300
        // would give 80 and so stays at 160, and 900 is capped at 420.
        QTest::newRow("height 500") << QSize(960, 500) << QSize(520, 280);
        QTest::newRow("height 300") << QSize(960, 300) << QSize(520, 160);
        // The width leaves 72 for the surroundings: 400 - 72 = 328, below the cap of 520.
        QTest::newRow("width 400") << QSize(400, 900) << QSize(328, 420);
    }
    void helpDialog()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, body);
        QVERIFY(open(window));
        QPushButton* help = button(f.room, u"操作説明"_s);
        QVERIFY(help && help->isEnabled());
        help->click();
        QTRY_VERIFY(f.dialog("mailHelp"));
        KvDialog* d = f.dialog("mailHelp");
        QCOMPARE(d->findChild<QScrollArea*>(u"mailHelpBody"_s)->size(), body);
        auto* text = d->findChild<QLabel*>(u"mailHelpText"_s);
        // The label holds HTML, so it is rendered to plain text before the comparison; markup and
        // escapes then don't count as differences.
        QTextDocument shown;
        shown.setHtml(text->text());
        QCOMPARE(shown.toPlainText(), mail_room_screen::mailRoomHelpText());
        QVERIFY(text->text().contains(u"<span style=\"color:#e53935\">【ルカノ】</span>（ルカノランキング戦）"_s));
        QVERIFY(linesSpacedBy(text, 1.6));
        f.shot(QByteArray("mail_room_help_" + QByteArray::number(window.height()) + ".png").constData());
        button(d, u"閉じる"_s)->click();
        QTRY_VERIFY(!f.dialog("mailHelp"));
    }

    // Without a browser the home icon leaves the address on the status line, each time.
    void rukanoHomeUnopened()
    {
        QVERIFY(open());
        f.st()._switchKind(u"ranking"_s);
        QAbstractButton* home = f.room->rightButtons()->button(MailBarKey::home);
        QVERIFY(home && home->isVisible());
        const QString expected = u"ルカノランキング戦のホームページを開けませんでした。ブラウザで "_s
                                 + server_addresses::rukanoHomeUrl() + u" をお開きください。"_s;
        for (int press = 0; press < 2; ++press) {
            // Emptied before each press, so the second round passes only if that press writes the
            // text again.
            f.st()._status.clear();
            home->click();
            QTRY_COMPARE(f.st()._status, expected);
        }
    }

    // 返信 quotes the selected received mail; the office's mail goes to its support
    // address; the sent box has nothing to reply to.
    void reply()
    {
        MailInbox::Mail office;
        office.to = MailRoomFixture::kMe;
        office.from = u"事務局"_s;
        office.title = u"Re: ご質問"_s;
        office.body = u"お問い合わせの件\nご確認ください"_s;
        office.personal = true;
        f.service->mailInbox().deliver(office);
        MailInbox::Mail member = office;
        member.from = u"次郎"_s;
        member.title = u"ごあいさつ"_s;
        // An empty body makes the second reply show that nothing is quoted, not even a lone "> ".
        member.body = QString();
        f.service->mailInbox().deliver(member);
        QVERIFY(open());
        QTRY_COMPARE(f.st()._inbox.size(), 2);
        // Returns a copy, so the message stays valid when the inbox list changes; an unknown
        // sender gives an empty message.
        const auto byFrom = [&](const QString& from) {
            for (const MailMessage& m : f.st()._inbox)
                if (m.from == from)
                    return m;
            return MailMessage();
        };

        QVERIFY(awaitOutcome(f.st()._selectRow(byFrom(u"事務局"_s))));
        button(f.room, u"返信"_s)->click();
        // The title already starts with "Re: " and doesn't get a second one, while ごあいさつ below
        // gains it.
        QCOMPARE(f.room->composePanel()->titleField()->text(), u"Re: ご質問"_s);
        QCOMPARE(f.room->composePanel()->bodyField()->toPlainText(), u"> お問い合わせの件\n> ご確認ください\n\n"_s);
        QCOMPARE(f.st()._status, u"この便は、事務局のメール（"_s + server_addresses::supportMail()
                                   + u"）へ届きます（〒対局の受信箱へは届きません）。"_s);

        QVERIFY(awaitOutcome(f.st()._selectRow(byFrom(u"次郎"_s))));
        button(f.room, u"返信"_s)->click();
        QCOMPARE(f.st()._title, u"Re: ごあいさつ"_s);
        QCOMPARE(f.st()._body, QString());
        // The note about the office's address from the first reply must be gone once a member is
        // answered.
        QCOMPARE(f.st()._status, QString());

        f.st()._switchBox(MailBoxKind::sent);
        // Called on the state directly, without going through a button of the sent box.
        f.st()._reply();
        QCOMPARE(f.st()._status, u"返信するメールを受信箱で選択してください"_s);
        // The refused reply leaves the draft alone: the title is still the one from the reply to
        // 次郎.
        QCOMPARE(f.st()._title, u"Re: ごあいさつ"_s);
    }
};

KORVANE_TEST(TestMailRoomHelp)
#include "test_mail_room_help.moc"
