/*
 * Exercises the account side of a lobby against a local service: opening the settings with the
 * member's record, changing the password directly, and the forced change at the start. Each test
 * builds a LobbyRig, enters the lobby, then presses buttons or calls the account object and checks
 * what the service received. A password change is followed through the places that hold a copy:
 * the lobby state, KvRelogin and the stored credentials. KvRelogin is shared by the whole process
 * and the rig's constructor ends it, so a test must begin it after the rig is made.
 */
#include "net/api/kv_relogin.h"
#include "net/lobby/lobby_client.h"
#include "support/dialog_probe.h"
#include "support/memory_vault.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/lobby/lobby_account.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/settings/my_page_tab.h"
#include "ui/settings/settings_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/store/cred_store_stub.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Folds three cases into an empty result: no outcome in time, a failed outcome, and a successful
// one that carries no answer.
std::optional<Json> accountAnswer(const Pending<std::optional<Json>>& pending)
{
    const auto outcome = awaitOutcome(pending);
    return outcome && outcome->ok() ? outcome->value() : std::nullopt;
}

// A hidden label may still hold old text, so its text counts only while it is shown within the
// dialog.
QString accountError(const KvDialog* dialog)
{
    const auto* error = dialog ? dialog->findChild<QLabel*>(QStringLiteral("error")) : nullptr;
    return error && error->isVisibleTo(dialog) ? error->text() : QString();
}

}  // namespace

class TestLobbyAccount : public QObject {
    Q_OBJECT
private slots:
    void settingsWithTheMemberPage()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        // The start may already have sent some, so the later check waits for one more than this
        // count.
        const int spans = rig.received(QStringLiteral("review_span"));
        QTest::mouseClick(rig.screen->toolBar()->button(QStringLiteral("設定")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SettingsScreen*>(rig.navigator->currentPage()));
        // The record came over the lobby's own link.
        QCOMPARE(rig.service.lobby().connectionCount(), 1);
        QCOMPARE(rig.received(QStringLiteral("member_info")), 1);
        auto* settings = qobject_cast<SettingsScreen*>(rig.navigator->currentPage());
        QVERIFY(!settings->myPageTab()->nameSlots().isEmpty());
        QVERIFY(settings->myPageTab()->feePay());
        // Closed without a change: the study span goes out all the same.
        rig.navigator->pop();
        // Popping the page is what sends the span, so the message is waited for after the pop.
        QVERIFY(rig.receives(QStringLiteral("review_span"), spans + 1));
        QCOMPARE(rig.service.faults().last(QStringLiteral("/lobby/review_span"))->json()["value"].get<qint64>(), 18);
    }

    void settingsWithoutTheRecord()
    {
        // Stands in for real time, so the record's wait can be ended at once by advance().
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Scripted after entering, so that it meets the settings button's request and the first
        // press stays waiting.
        rig.service.faults().script(QStringLiteral("/lobby/member_info"), Fault::never());
        QTest::mouseClick(rig.screen->toolBar()->button(QStringLiteral("設定")), Qt::LeftButton);
        QVERIFY(rig.receives(QStringLiteral("member_info"), 1));
        // A second press while the record is read does nothing more.
        QTest::mouseClick(rig.screen->toolBar()->button(QStringLiteral("設定")), Qt::LeftButton);
        // Runs out the wait for the record. The settings open all the same, with an empty list of
        // names.
        clock.advance(8'000);
        QTRY_VERIFY(qobject_cast<SettingsScreen*>(rig.navigator->currentPage()));
        auto* settings = qobject_cast<SettingsScreen*>(rig.navigator->currentPage());
        QVERIFY(settings->myPageTab()->nameSlots().isEmpty());
        // The lobby and one settings page: the second press neither opened another page nor asked
        // for the record again.
        QCOMPARE(rig.navigator->pages().size(), 2);
        QCOMPARE(rig.received(QStringLiteral("member_info")), 1);
    }

    void aPasswordChangeFollows_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<bool>("follows");
        // The stored password is replaced only if the stored name is the lobby's login name,
        // "taro". For "hanako" it has to stay "x", since that entry belongs to another login.
        QTest::newRow("the lobby's login name") << "taro" << true;
        QTest::newRow("another name") << "hanako" << false;
    }
    void aPasswordChangeFollows()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, follows);
        // Declared ahead of the rig and so destroyed after it, which keeps the store in place for
        // anything the lobby does while closing.
        StoreSandbox box;
        MemoryVault vault;
        QVERIFY(settled(cred_store_stub::saveCreds(remembered, QStringLiteral("x"))).value_or(false));
        LobbyRig rig;
        QVERIFY(rig.enter());
        // Must come after the rig, whose constructor calls KvRelogin::end() and would wipe this
        // login.
        KvRelogin::begin({}, QStringLiteral("taro"), QStringLiteral("x"));
        const std::optional<Json> answer =
            accountAnswer(rig.screen->account()->_changePasswordFor(QStringLiteral("x"), QStringLiteral("n3w-pw")));
        QVERIFY(answer && (*answer)["ok"] == true);
        QCOMPARE(rig.screen->state()._pwNow, QStringLiteral("n3w-pw"));
        QCOMPARE(rig.screen->loginPwNow(), QStringLiteral("n3w-pw"));
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), QStringLiteral("n3w-pw"));
        // Lets queued work run before the store is read back, as the answer alone does not show
        // that the new password was written.
        spinEvents();
        const std::optional<KvCreds> creds = settled(cred_store_stub::loadCreds()).value_or(std::nullopt);
        QVERIFY(creds);
        QCOMPARE(creds->name, remembered);
        QCOMPARE(creds->password, follows ? QStringLiteral("n3w-pw") : QStringLiteral("x"));
    }

    void aRefusedChangeTouchesNothing()
    {
        StoreSandbox box;
        MemoryVault vault;
        QVERIFY(settled(cred_store_stub::saveCreds(QStringLiteral("taro"), QStringLiteral("x"))).value_or(false));
        LobbyRig rig;
        QVERIFY(rig.enter());
        KvRelogin::begin({}, QStringLiteral("taro"), QStringLiteral("x"));
        // The service refuses with a message of type "error"; the account turns it into an answer
        // with ok false and the same error text.
        rig.service.faults().script(
            QStringLiteral("/lobby/change_password"),
            Fault::answerWith(200, R"({"type":"error","code":"bad_password","error":"いまのパスワードが違います。"})"));
        const std::optional<Json> answer =
            accountAnswer(rig.screen->account()->_changePasswordFor(QStringLiteral("wrong"), QStringLiteral("n3w-pw")));
        QVERIFY(answer && (*answer)["ok"] == false);
        QCOMPARE(kvjson::stringOr(*answer, "error"), QStringLiteral("いまのパスワードが違います。"));
        // Stays empty after a refusal, so the lobby goes on with the password from the login.
        QVERIFY(!rig.screen->state()._pwNow);
        QCOMPARE(KvRelogin::passwordFor(QStringLiteral("taro")), QStringLiteral("x"));
        spinEvents();
        QCOMPARE(settled(cred_store_stub::loadCreds()).value_or(std::nullopt)->password, QStringLiteral("x"));
    }

    void theTemporaryPasswordAtTheStart()
    {
        // The snack bars' durations wait for the test, however slowly the machine runs.
        ManualClock clock;
        LobbyRig rig;
        // The rig calls this inside open(), before the screen is built, so it must be set before
        // enter().
        rig.beforeOpen = [](RoomLobbyArgs& args) { args.mustChangePassword = true; };
        QVERIFY(rig.enter());
        QTRY_VERIFY(openDialog(rig.navigator.get()));
        KvDialog* dialog = openDialog(rig.navigator.get());
        auto* next = dialog->findChild<QLineEdit*>(QStringLiteral("next"));
        auto* again = dialog->findChild<QLineEdit*>(QStringLiteral("again"));
        QVERIFY(next && again);
        QCOMPARE(next->echoMode(), QLineEdit::Password);
        // Neither a click outside nor Escape closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isOpen());

        // With the first field empty the two also differ, yet the message asks for a password: the
        // empty check comes before the comparison.
        again->setText(QStringLiteral("abcd"));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("変更する")));
        QCOMPARE(accountError(dialog), QStringLiteral("新しいパスワードをお入れください。"));
        // "abce" against "abcd" differs in the last letter, which gets past the empty check and
        // fails the comparison.
        next->setText(QStringLiteral("abce"));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("変更する")));
        QCOMPARE(accountError(dialog), QStringLiteral("「新しいパスワード」と「もう一度」の字が違います。"));
        // The service's own refusal.
        next->setText(QStringLiteral("ab"));
        again->setText(QStringLiteral("ab"));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("変更する")));
        // Two equal letters pass both checks in the dialog, so the refusal for fewer than four
        // comes from the service and has to be waited for.
        QTRY_COMPARE(accountError(dialog), QStringLiteral("新しいパスワードは4文字以上にしてください。"));
        QVERIFY(!rig.screen->state()._pwNow);
        // The lobby shows the link's error as well.
        QTRY_COMPARE(rig.navigator->snackBar()->currentText(), QStringLiteral("新しいパスワードは4文字以上にしてください。"));
        // The bar would not run out on the manual clock, so it is cleared by hand to let the
        // thanks show later.
        rig.navigator->snackBar()->dismissCurrent();

        next->setText(QStringLiteral("n3w-pw"));
        again->setText(QStringLiteral("n3w-pw"));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("変更する")));
        QTRY_VERIFY(!openDialog(rig.navigator.get()));
        // The thanks follow the dialog's answer, which may come an event after it closes.
        QTRY_COMPARE(rig.navigator->snackBar()->currentText(), QStringLiteral("パスワードを変更しました。ありがとうございました。"));
        QCOMPARE(rig.screen->state()._pwNow, QStringLiteral("n3w-pw"));
        // Over the lobby's link, from the login's password.
        QCOMPARE(rig.service.lobby().connectionCount(), 1);
        // The last of the change messages is the one that succeeded. Its current password is still
        // "x", so the refused attempt before it changed nothing.
        const Json sent = rig.service.faults().last(QStringLiteral("/lobby/change_password"))->json();
        QCOMPARE(kvjson::stringOr(sent, "current"), QStringLiteral("x"));
    }
};

KORVANE_TEST(TestLobbyAccount)
#include "test_lobby_account.moc"
