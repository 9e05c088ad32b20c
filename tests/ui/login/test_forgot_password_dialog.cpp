/*
 * Tests the password reminder that opens from the login screen's button. On opening, the dialog
 * asks the lobby whether reminders are taken, and shows its fields or a text accordingly; pressing
 * "送る" then sends the name and the mail address as a second request. openWith() takes each test to
 * the open dialog, and the tests read its labels, fields and buttons and the requests the service
 * recorded. Scripts for the first question must be set before openWith(), since opening already
 * sends it. Time limits are reached by moving the manual clock once the request has arrived.
 */
#include "net/api/server_addresses.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "ui/login/forgot_password_dialog.h"
#include "ui/login/login_rig.h"
#include "util/async/manual_clock.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// This path is asked when the dialog opens; the one below is used when the member sends.
const QString kForgotStatePath = QStringLiteral("/lobby/forgot_state");
const QString kForgotSendPath = QStringLiteral("/lobby/forgot_password");

// The texts the dialog shows.
QStringList forgotShownTexts(const KvDialog* dialog)
{
    QStringList texts;
    // Empty labels are skipped as well as hidden ones, so a test can compare the whole list with a
    // single expected text.
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

}  // namespace

// The reminder opened from the login screen's button, against a local service's lobby.
class TestForgotPasswordDialog : public QObject {
    Q_OBJECT
private:
    // Made before the rig and reset after it, so the clock is there for as long as the rig.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LoginRig> _rig;

    KvDialog* dialog() const { return openDialog(_rig->navigator.get()); }
    // Index 0 is the name and index 1 the mail address. Hidden fields are found too, which lets
    // tests check that they are not visible yet.
    QList<QLineEdit*> fields() const { return dialog()->findChildren<QLineEdit*>(); }

    void openWith(const QString& name)
    {
        _rig->screen->nameField()->setText(name);
        QTest::mouseClick(_rig->screen->forgotButton(), Qt::LeftButton);
        // QVERIFY leaves just this helper when it fails; the calling test would still run its next
        // line.
        QVERIFY(dialog());
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _rig = std::make_unique<LoginRig>();
        QVERIFY(_rig->listen());
        _rig->open();
    }
    void cleanup()
    {
        _rig.reset();
        _clock.reset();
    }

    void openReception()
    {
        openWith(QStringLiteral("花子"));
        // While the question is unanswered: no fields, "送る" disabled.
        QVERIFY(!fields().front()->isVisible());
        QVERIFY(!dialogButton(dialog(), QStringLiteral("送る"))->isEnabled());
        // Waits in the event loop for the lobby's answer, which is what brings the fields up.
        QTRY_VERIFY(fields().front()->isVisible());
        QCOMPARE(fields().at(0)->text(), QStringLiteral("花子"));
        // The login screen has no mail address to hand over, so this field starts empty.
        QCOMPARE(fields().at(1)->text(), QString());
        QVERIFY(dialogButton(dialog(), QStringLiteral("送る"))->isEnabled());
        // No title: the button's name is not repeated over the dialog.
        QVERIFY(!forgotShownTexts(dialog()).contains(QStringLiteral("パスワードを忘れた方")));
        // The address comes from server_addresses, so the expected text follows the configured
        // one.
        QVERIFY(forgotShownTexts(dialog()).contains(
            QStringLiteral("メールアドレスをご登録でない方は、お問い合わせ（") + server_addresses::supportMail()
            + QStringLiteral("）へご連絡ください。")));
        QCOMPARE(_rig->service.faults().count(kForgotStatePath), 1);
        // The line to the lobby ends while the dialog is still open; it is not held for the later
        // sending.
        QTRY_COMPARE(_rig->service.lobby().connectionCount(), 0);
    }

    void emptyNameStillOpens()
    {
        openWith(QString());
        QTRY_VERIFY(fields().front()->isVisible());
        QCOMPARE(fields().at(0)->text(), QString());
    }

    void receptionNotOpen_data()
    {
        QTest::addColumn<QByteArray>("answer");  // empty: no answer
        QTest::addColumn<QString>("text");
        QTest::newRow("closed") << QByteArray(R"({"type":"forgot_state_ok","open":false})")
                                << QStringLiteral("パスワードをお忘れの方の受付は、ただいま準備中です。");
        QTest::newRow("no answer") << QByteArray() << kUnreachable;
    }
    void receptionNotOpen()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        // Scripted ahead of openWith(), because the question leaves as soon as the dialog opens.
        _rig->service.faults().script(kForgotStatePath, answer.isEmpty() ? Fault::never() : Fault::answerWith(200, answer));
        openWith(QStringLiteral("花子"));
        QTRY_COMPARE(_rig->service.faults().count(kForgotStatePath), 1);
        if (answer.isEmpty()) {
            // Gives a text that comes too early the chance to appear; until the time limit the
            // dialog must show none.
            spinEvents();
            QVERIFY(forgotShownTexts(dialog()).isEmpty());
            _clock->advance(8'000);
        }
        // Comparing the whole list also rules out any second visible text beside the expected one.
        QTRY_COMPARE(forgotShownTexts(dialog()), QStringList{text});
        QVERIFY(!fields().front()->isVisible());
        QVERIFY(!dialogButton(dialog(), QStringLiteral("送る"))->isEnabled());
    }

    void sendingAReminder()
    {
        // The blanks around the name are there to be trimmed: " 花子 " must be sent as "花子", and the
        // mail address likewise.
        openWith(QStringLiteral(" 花子 "));
        QTRY_VERIFY(fields().front()->isVisible());
        fields().at(1)->setText(QStringLiteral("  hana@example.jp "));
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("送る")));
        QTRY_VERIFY(forgotShownTexts(dialog()).contains(QStringLiteral("パスワードのご案内をメールでお送りしました。")));
        QVERIFY(!fields().front()->isEnabled());
        const std::optional<LocalRequest> sent = _rig->service.faults().last(kForgotSendPath);
        QVERIFY(sent);
        QCOMPARE(kvjson::stringOr(sent->json(), "login_id"), QStringLiteral("花子"));
        QCOMPARE(kvjson::stringOr(sent->json(), "email"), QStringLiteral("hana@example.jp"));
        // Accepted: the service's text in green; the fields and "送る" stay disabled.
        QLabel* note = nullptr;
        // The loop looks for the label itself, since its colour has to be checked as well as its
        // text.
        for (QLabel* label : dialog()->findChildren<QLabel*>())
            if (label->text() == u"パスワードのご案内をメールでお送りしました。")
                note = label;
        QVERIFY(note);
        QCOMPARE(note->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF2E7D32));
        QVERIFY(!fields().at(1)->isEnabled());
        QVERIFY(!dialogButton(dialog(), QStringLiteral("送る"))->isEnabled());
        QVERIFY(dialogButton(dialog(), QStringLiteral("閉じる"))->isEnabled());
        // The login screen's fields are not changed.
        QCOMPARE(_rig->screen->memberName(), QStringLiteral(" 花子 "));
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("閉じる")));
        // The dialog is taken away through the event loop, so events must run before it is looked
        // for.
        spinEvents();
        QVERIFY(!dialog());
    }

    void missingFieldsAreAskedFor()
    {
        // A name of blanks counts as missing here, even with the mail address filled in, so
        // nothing is sent.
        openWith(QStringLiteral("   "));
        QTRY_VERIFY(fields().front()->isVisible());
        fields().at(1)->setText(QStringLiteral("hana@example.jp"));
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("送る")));
        spinEvents();
        QVERIFY(forgotShownTexts(dialog()).contains(QStringLiteral("入室名と、ご登録のメールアドレスをお入れください。")));
        QCOMPARE(_rig->service.faults().count(kForgotSendPath), 0);
    }

    void refusalsAndSilence_data()
    {
        QTest::addColumn<QByteArray>("answer");  // empty: no answer
        QTest::addColumn<QString>("note");
        QTest::newRow("refused") << QByteArray(R"({"type":"error","code":"x","error":"入室名とメールアドレスが合いません。"})")
                                 << QStringLiteral("入室名とメールアドレスが合いません。");
        // An empty answer makes the test script silence, after which the general connection text
        // is expected.
        QTest::newRow("no answer") << QByteArray() << kUnreachable;
    }
    void refusalsAndSilence()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, note);
        // This scripts the sending alone; the opening question still gets the service's own
        // answer, so the fields appear.
        _rig->service.faults().script(kForgotSendPath, answer.isEmpty() ? Fault::never() : Fault::answerWith(200, answer));
        openWith(QStringLiteral("花子"));
        QTRY_VERIFY(fields().front()->isVisible());
        fields().at(1)->setText(QStringLiteral("hana@example.jp"));
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("送る")));
        QTRY_COMPARE(_rig->service.faults().count(kForgotSendPath), 1);
        if (answer.isEmpty()) {
            spinEvents();
            // While the request is under way the dialog cannot be closed with its button.
            QVERIFY(!dialogButton(dialog(), QStringLiteral("閉じる"))->isEnabled());
            _clock->advance(10'000);
        }
        // Ensures that the loop below has at least one label to compare.
        QTRY_VERIFY(forgotShownTexts(dialog()).contains(note));
        for (QLabel* label : dialog()->findChildren<QLabel*>())
            if (label->text() == note)
                QCOMPARE(label->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFD32F2F));
        // The member may correct the fields and send again.
        QVERIFY(fields().at(1)->isEnabled());
        QVERIFY(dialogButton(dialog(), QStringLiteral("送る"))->isEnabled());
    }

    void aTapOutsideCloses()
    {
        openWith(QStringLiteral("花子"));
        // The point lies near the dialog's corner, outside its panel. The test does not wait for
        // the lobby's answer first, so closing must not depend on it.
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(5, 5));
        spinEvents();
        QVERIFY(!dialog());
    }
};

KORVANE_TEST(TestForgotPasswordDialog)
#include "test_forgot_password_dialog.moc"
