/*
 * Checks the dialog that makes a member replace a temporary password, from its opening through the
 * local checks to the lobby's reply. Each test has its own MyPageRig, which holds the navigator,
 * the lobby service, the scripted faults and a clock moved by hand. ask() opens the dialog and
 * returns the pending answer, then fill() and change() act as the member. A fault has to be
 * scripted before the button is pressed, and the helpers that read or fill the dialog need it to
 * be open.
 */
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/settings/my_page_rig.h"
#include "ui/settings/temp_password_334.h"
#include "util/json/json.h"

#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

using my_page_test::kChangePassword;
using my_page_test::MyPageRig;

const QString kTempTitle = QStringLiteral("パスワードのご変更のお願い");
const QString kTempNotNow = QStringLiteral("ただいま変更できません。少し時間をおいて、もう一度お試しください。");

}  // namespace

class TestTempPassword334 : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MyPageRig> _rig;

    // The current password is the fixed text temp, which aFailureThenASuccess() looks for again in
    // the request body.
    Pending<std::optional<QString>> ask()
    {
        return temp_password_334::askChangeTempPasswordViaLobby(_rig->navigator.currentPage(), QStringLiteral("temp"),
                                                                _rig->token, _rig->service.lobbyUrl());
    }
    KvDialog* dialog() const { return openDialog(&_rig->navigator); }
    QLineEdit* field(const char* name) const { return dialog()->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString error() const
    {
        auto* label = dialog()->findChild<QLabel*>(QStringLiteral("error"));
        // A missing label and a hidden one both give an empty text, so empty means that no error
        // is on view.
        return label && !label->isHidden() ? label->text() : QString();
    }
    void fill(const QString& next, const QString& again)
    {
        field("next")->setText(next);
        field("again")->setText(again);
    }
    bool change() { return pressDialogButton(&_rig->navigator, QStringLiteral("変更する")); }

private slots:
    void init()
    {
        _rig = std::make_unique<MyPageRig>();
        // When a check fails in init(), Qt Test does not run the test function, so no test works
        // with a rig that is not ready.
        QVERIFY(_rig->ready());
    }
    void cleanup() { _rig.reset(); }

    void anEmptyTokenAsksNothing()
    {
        const Pending<std::optional<QString>> none = temp_password_334::askChangeTempPasswordViaLobby(
            _rig->navigator.currentPage(), QStringLiteral("temp"), QString(), _rig->service.lobbyUrl());
        // Done at once, without any event handling: the call succeeds, but with no password in the
        // answer.
        QVERIFY(none.isDone() && none.outcome()->ok() && !none.outcome()->value());
        const Pending<std::optional<QString>> missing = temp_password_334::askChangeTempPasswordViaLobby(
            _rig->navigator.currentPage(), QStringLiteral("temp"), std::nullopt, _rig->service.lobbyUrl());
        QVERIFY(missing.isDone() && !missing.outcome()->value());
        // Events are run first so that a dialog or connection arriving late would still be
        // noticed.
        spinEvents();
        QVERIFY(!dialog());
        QCOMPARE(_rig->service.lobby().connectionCount(), 0);
    }

    void theDialogCannotBeDismissed()
    {
        const Pending<std::optional<QString>> answer = ask();
        QVERIFY(dialog());
        // The connection is opened along with the dialog, before anything is typed.
        QVERIFY(QTest::qWaitFor([&] { return _rig->service.lobby().connectionCount() == 1; }));
        bool titled = false;
        for (QLabel* label : dialog()->findChildren<QLabel*>())
            titled = titled || label->text() == kTempTitle;
        QVERIFY(titled);
        QCOMPARE(field("next")->echoMode(), QLineEdit::Password);
        QCOMPARE(field("again")->echoMode(), QLineEdit::Password);

        // A tap on the barrier and Escape leave it open.
        QTest::mouseClick(_rig->navigator.window()->windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dialog(), Qt::Key_Escape);
        spinEvents();
        QVERIFY(dialog());
        QVERIFY(!answer.isDone());
    }

    void localChecksSendNothing_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "" << "新しいパスワードをお入れください。";
        QTest::newRow("mismatch") << "abcd" << "abce" << "「新しいパスワード」と「もう一度」の字が違います。";
    }
    void localChecksSendNothing()
    {
        QFETCH(QString, next);
        QFETCH(QString, again);
        QFETCH(QString, error);
        ask();
        fill(next, again);
        QVERIFY(change());
        // QFETCH declares a local variable named error that hides the method, hence this->.
        QCOMPARE(this->error(), error);
        // Gives a request sent by mistake the time to reach the counter.
        spinEvents();
        QCOMPARE(_rig->faults().count(kChangePassword), 0);
        QVERIFY(dialog());
    }

    void aFailureThenASuccess()
    {
        const Pending<std::optional<QString>> answer = ask();
        // The refusal comes with status 200, so it can be told only from the type in the body, and
        // its error text is shown to the member unchanged. The script serves one request; the
        // second press gets the normal reply.
        _rig->faults().script(kChangePassword,
                              Fault::answerWith(200, R"({"type":"error","code":"weak","error":"もっと長いパスワードにしてください。"})"));
        fill(QStringLiteral("ab"), QStringLiteral("ab"));
        QVERIFY(change());
        QTRY_COMPARE(error(), QStringLiteral("もっと長いパスワードにしてください。"));
        QVERIFY(dialogButton(dialog(), QStringLiteral("変更する"))->isEnabled());

        // Blanks typed around the new password are part of it.
        fill(QStringLiteral(" abcd "), QStringLiteral(" abcd "));
        QVERIFY(change());
        QVERIFY(QTest::qWaitFor([&] { return answer.isDone(); }));
        QVERIFY(answer.outcome()->ok());
        QCOMPARE(answer.outcome()->value(), QStringLiteral(" abcd "));
        // This searches the raw bytes, so it also depends on the order of the keys and on there
        // being no blanks between them.
        QVERIFY(_rig->faults().last(kChangePassword)->body.contains(R"("current":"temp","new":" abcd ")"));
        QVERIFY(!dialog());
        QCOMPARE(_rig->navigator.snackBar()->currentText(), QStringLiteral("パスワードを変更しました。ありがとうございました。"));
        // The line goes with the dialog.
        QVERIFY(QTest::qWaitFor([&] { return _rig->service.lobby().connectionCount() == 0; }));
        // The snack bar follows the rig's clock, so moving that by 4000 clears the message without
        // a real wait.
        _rig->clock.advance(4000);
        QCOMPARE(_rig->navigator.snackBar()->currentText(), QString());
    }

    void aSilentLobbyLetsTheMemberTryAgain()
    {
        const Pending<std::optional<QString>> answer = ask();
        _rig->faults().script(kChangePassword, Fault::never());
        fill(QStringLiteral("abcd"), QStringLiteral("abcd"));
        QVERIFY(change());
        // The clock may move only once the request has arrived; until the wait ends the button
        // stays disabled, so the member cannot send a second one.
        QVERIFY(_rig->waitCount(kChangePassword, 1));
        QVERIFY(!dialogButton(dialog(), QStringLiteral("変更する"))->isEnabled());
        // Moving the clock by 8000 ends the wait for the reply, and the dialog stays open with its
        // button enabled again.
        _rig->clock.advance(8000);
        QTRY_COMPARE(error(), kTempNotNow);
        QVERIFY(dialogButton(dialog(), QStringLiteral("変更する"))->isEnabled());

        // The line dropped meanwhile: the next press opens it again.
        _rig->service.lobby().dropAll();
        QVERIFY(QTest::qWaitFor([&] { return _rig->service.lobby().connectionCount() == 0; }));
        spinEvents();
        QVERIFY(change());
        QVERIFY(QTest::qWaitFor([&] { return answer.isDone(); }));
        QCOMPARE(answer.outcome()->value(), QStringLiteral("abcd"));
        // Two requests in all: the one left without a reply and the one sent over the new
        // connection.
        QCOMPARE(_rig->faults().count(kChangePassword), 2);
    }
};

KORVANE_TEST(TestTempPassword334)
#include "test_temp_password_334.moc"
