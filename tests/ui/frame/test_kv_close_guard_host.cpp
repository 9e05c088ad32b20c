/*
 * Plays the shell's side of the close channel against a real host and navigator, and checks when
 * the window may close. A request comes either from the shell, answered with true or false, or as
 * the application's quit event, answered by the exitAgreed signal. Work at stake is registered in
 * CloseGuard, and a back action in CloseBack348; both are static and outlast a single test, so
 * cleanup releases them. Questions appear as dialogs on the navigator, and the test answers them
 * by pressing their buttons.
 */
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/kv_close_guard_host.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "util/close/close_channel_346.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// The window shell's side of the channel is played by the test.
class TestKvCloseGuardHost : public QObject {
    Q_OBJECT
private:
    // The values of these three are never read: their addresses serve as the keys under which
    // guards and back actions are held and released.
    int game = 0;
    int study = 0;
    int practice = 0;
    std::unique_ptr<MethodChannel> channel;
    KvNavigator* navigator = nullptr;
    std::unique_ptr<KvCloseGuardHost> host;
    // The methods the host called on the shell, in order.
    QStringList shellCalls;

    Pending<MethodResult> askClose() { return channel->callFromShell(close_channel_346::askClose()); }

    // The open question, if any.
    KvDialog* question() const { return openDialog(navigator); }
    // A failed QVERIFY in here leaves only this helper and not the test that called it; the
    // failure is recorded all the same.
    void press(const QString& text) { QVERIFY(pressDialogButton(navigator, text)); }

    // Sends the application's quit request; answers whether it went through unhindered.
    static bool quitRequest()
    {
        // An event starts out accepted, so a refusal shows as the flag having been cleared.
        // sendEvent delivers at once, so the flag can be read on return.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        return quit.isAccepted();
    }

    void playGame() { CloseGuard::hold(&game, [] { return std::optional(CloseReason::playing); }); }

private slots:
    void init()
    {
        shellCalls.clear();
        channel = std::make_unique<MethodChannel>(close_channel_346::name());
        // The shell's handler is in place before the host exists, so that no call the host makes
        // can be missed.
        channel->setShellHandler([this](const QString& method, const QVariant&) {
            shellCalls << method;
            return Pending<MethodResult>::resolved(MethodResult::success());
        });
        navigator = new KvNavigator;
        kvNavigatorKey.bind(navigator);
        navigator->push(new KvPage);
        host = std::make_unique<KvCloseGuardHost>(*channel, navigator);
        host->resize(800, 600);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    void cleanup()
    {
        // The host was built on a reference to the channel, so it has to go first.
        host.reset();
        channel.reset();
        // Released for every test, whether or not it held them; a guard left behind would make the
        // next test's close ask a question.
        CloseGuard::release(&game);
        CloseGuard::release(&study);
        CloseBack348::release(&practice);
    }

    void nothingAtStakeClosesAtOnce()
    {
        QSignalSpy exits(host.get(), &KvCloseGuardHost::exitAgreed);
        const std::optional<MethodResult> answer = settled(askClose());
        QVERIFY(answer && answer->implemented);
        QCOMPARE(answer->value, QVariant(true));
        QVERIFY(!quitRequest());  // the host ends the program itself
        QTRY_COMPARE(exits.size(), 1);
        QCOMPARE(question(), nullptr);
        // Bringing the window to the front belongs to asking a question, so with nothing to ask
        // the shell is left alone.
        QVERIFY(shellCalls.isEmpty());
    }

    void questionAboveThePagesDecidesTheClose()
    {
        // The study is held before the game, yet the expected text names the game first: the order
        // of the lines does not follow the order of holding.
        CloseGuard::hold(&study, [] { return std::optional(CloseReason::review); });
        playGame();
        // A page pushed over the first shows that the question covers the current top page.
        navigator->push(new KvPage);
        Pending<MethodResult> first = askClose();
        QTRY_VERIFY(question());
        QCOMPARE(shellCalls, QStringList{close_channel_346::bringToFront()});

        KvDialog* dialog = question();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isAncestorOf(navigator->childAt(navigator->rect().center())));
        QStringList texts;
        // Labels that are not visible are left out, so the list holds just what the member reads.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("コルヴァンを閉じますか？"),
                                     QStringLiteral("・対局中の盤があります。\n・検討中の盤があります。\n\n閉じてもよろしいですか？")}));
        QStringList buttons;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            buttons << button->text();
        QCOMPARE(buttons, (QStringList{QStringLiteral("閉じない"), QStringLiteral("閉じる")}));
        // The keyboard starts on the button that keeps the window open, so a hasty key press does
        // not end a game.
        QCOMPARE(dialog->focusWidget()->property("text").toString(), QStringLiteral("閉じない"));

        // A second request while the question is open is refused at once.
        QCOMPARE(settled(askClose())->value, QVariant(false));
        // Refusing the second request must leave the first one waiting for the member.
        QVERIFY(!first.isDone());

        press(QStringLiteral("閉じる"));
        QCOMPARE(settled(first)->value, QVariant(true));
        QCOMPARE(question(), nullptr);

        // The quit that follows passes without a question; the one after asks again.
        QSignalSpy exits(host.get(), &KvCloseGuardHost::exitAgreed);
        // The agreement just given covers one quit only: it is used up here, and the request below
        // has to ask again although the same work is still held.
        quitRequest();
        QTRY_COMPARE(exits.size(), 1);
        QCOMPARE(question(), nullptr);
        Pending<MethodResult> again = askClose();
        QTRY_VERIFY(question());
        press(QStringLiteral("閉じない"));
        QCOMPARE(settled(again)->value, QVariant(false));
    }

    void quitWithWorkAtStakeWaitsForTheMember()
    {
        playGame();
        QSignalSpy exits(host.get(), &KvCloseGuardHost::exitAgreed);
        QVERIFY(!quitRequest());
        QTRY_VERIFY(question());
        press(QStringLiteral("閉じない"));
        // An exit wrongly agreed would come through the event loop, so the loop gets its turns
        // before the count of zero means anything.
        spinEvents();
        QCOMPARE(exits.size(), 0);
        // The refusal is not remembered: a new quit asks afresh.
        quitRequest();
        QTRY_VERIFY(question());
        press(QStringLiteral("閉じる"));
        QTRY_COMPARE(exits.size(), 1);
    }

    void backActionGoesFirst()
    {
        playGame();
        int backs = 0;
        // Returning true means the action has dealt with the request, so the window stays open and
        // no question appears although a game is held.
        CloseBack348::hold(&practice, [&] { ++backs; return true; });
        QSignalSpy exits(host.get(), &KvCloseGuardHost::exitAgreed);
        QCOMPARE(settled(askClose())->value, QVariant(false));
        quitRequest();
        spinEvents();
        // One run for the shell's request and one for the quit event.
        QCOMPARE(backs, 2);
        QCOMPARE(exits.size(), 0);
        QCOMPARE(question(), nullptr);
    }

    void questionComesWithoutAShellToo()
    {
        playGame();
        // An empty handler leaves nobody to bring the window to the front; the question must not
        // wait for that call to succeed.
        channel->setShellHandler({});
        Pending<MethodResult> answer = askClose();
        QTRY_VERIFY(question());
        press(QStringLiteral("閉じる"));
        QCOMPARE(settled(answer)->value, QVariant(true));
    }

    void withoutNavigatorTheWindowMayClose()
    {
        playGame();
        // With no navigator there is nowhere to show the question, and the close is then allowed,
        // since otherwise the window could not be closed at all.
        kvNavigatorKey.bind(nullptr);
        QCOMPARE(settled(askClose())->value, QVariant(true));
    }

    void otherMethodsAreNotImplemented()
    {
        QVERIFY(!settled(channel->callFromShell(QStringLiteral("minimize")))->implemented);
        // Once the host is destroyed the channel must no longer reach it, so even its own method
        // now counts as not implemented.
        host.reset();
        QVERIFY(!settled(askClose())->implemented);
    }
};

KORVANE_TEST(TestKvCloseGuardHost)
#include "test_kv_close_guard_host.moc"
