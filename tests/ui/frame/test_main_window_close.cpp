/*
 * Asks the main window to close and checks the three outcomes: it closes at once, it asks a
 * question first, or a back action runs in its place. The tests register reasons with CloseGuard
 * and a back action with CloseBack348, then call requestClose() and let the event loop carry the
 * answer, which is why the results are awaited. The registrations are reached through static calls
 * and not through the window, so cleanup() has to release them or they would reach into the next
 * test.
 */
#include "platform/window_shell.h"
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/frame/korvane_app.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "util/close/close_channel_346.h"
#include "util/close/close_guard_346.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <memory>

// The main window wired as the program wires it (frame, close channel, window shell),
// closed the way the system closes it: through its native window.
class TestMainWindowClose : public QObject {
    Q_OBJECT
private:
    // Only the addresses of these three count: they are the keys under which holds are taken and
    // released. Their values are never read.
    int game = 0;
    int study = 0;
    int practice = 0;
    std::unique_ptr<MethodChannel> channel;
    std::unique_ptr<KorvaneApp> frame;
    std::unique_ptr<WindowShell> shell;

    KvDialog* question() const { return openDialog(kvNavigatorKey.navigator()); }
    void press(const QString& text) { QVERIFY(pressDialogButton(kvNavigatorKey.navigator(), text)); }

    void requestClose() { frame->windowHandle()->close(); }

private slots:
    void init()
    {
        channel = std::make_unique<MethodChannel>(close_channel_346::name());
        frame = std::make_unique<KorvaneApp>(*channel);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // Needs the native window, which show() has created: before that windowHandle() is null.
        // The frame and the shell are both given the same channel.
        shell = std::make_unique<WindowShell>(frame->windowHandle(), *channel);
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), so the channel outlives the frame and the
        // shell that were built on it.
        shell.reset();
        frame.reset();
        channel.reset();
        CloseGuard::release(&game);
        CloseGuard::release(&study);
        CloseBack348::release(&practice);
    }

    void nothingAtStakeCloses()
    {
        requestClose();
        QTRY_VERIFY(!frame->isVisible());
        QCOMPARE(question(), nullptr);
    }

    void playingAndReviewAskFirst()
    {
        CloseGuard::hold(&game, [] { return std::optional(CloseReason::playing); });
        CloseGuard::hold(&study, [] { return std::optional(CloseReason::review); });
        requestClose();
        QTRY_VERIFY(question());
        QStringList texts;
        // Hidden labels are skipped, so the list holds just what the member reads: the title, then
        // the body with one line for each of the two reasons.
        for (QLabel* label : question()->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("コルヴァンを閉じますか？"),
                                     QStringLiteral("・対局中の盤があります。\n・検討中の盤があります。\n\n閉じてもよろしいですか？")}));

        // A second request while the question is open is answered no: nothing changes.
        KvDialog* open = question();
        // The dialog pointer is compared afterwards, so a second question put in place of the
        // first would fail as well.
        requestClose();
        spinEvents();
        QVERIFY(frame->isVisible());
        QCOMPARE(question(), open);

        press(QStringLiteral("閉じる"));
        QTRY_VERIFY(!frame->isVisible());
    }

    void declinedQuestionKeepsTheWindow()
    {
        CloseGuard::hold(&game, [] { return std::optional(CloseReason::playing); });
        requestClose();
        QTRY_VERIFY(question());
        press(QStringLiteral("閉じない"));
        // Gives a late close the chance to happen before the window is checked.
        spinEvents();
        QVERIFY(frame->isVisible());
        QCOMPARE(question(), nullptr);
    }

    void backActionRunsInsteadOfClosing()
    {
        CloseGuard::hold(&game, [] { return std::optional(CloseReason::playing); });
        int backs = 0;
        // The playing reason is held at the same time, yet no question appears: a back action that
        // returns true settles the request before the guard gets to ask.
        CloseBack348::hold(&practice, [&] {
            ++backs;
            return true;
        });
        requestClose();
        QTRY_COMPARE(backs, 1);
        spinEvents();
        QVERIFY(frame->isVisible());
        QCOMPARE(question(), nullptr);
    }
};

KORVANE_TEST(TestMainWindowClose)
#include "test_main_window_close.moc"
