/*
 * Drives a real window and the shell attached to it, with the test answering on the close channel
 * in the program's place. A close attempt is refused at first and recorded in asked, and the
 * promise kept in answer lets the test decide later whether the window goes. The other tests send
 * requests the opposite way, to the shell, and check what is left once it is destroyed.
 */
#include "platform/window_shell.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/close/close_channel_346.h"

#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

// The program's side of the close channel is played by the test.
class TestWindowShell : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWindow> window;
    std::unique_ptr<MethodChannel> channel;
    std::unique_ptr<WindowShell> shell;
    QStringList asked;
    std::optional<Promise<MethodResult>> answer;

private slots:
    void init()
    {
        asked.clear();
        answer.reset();
        window = std::make_unique<QWindow>();
        window->resize(400, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        channel = std::make_unique<MethodChannel>(close_channel_346::name());
        // Each call gets a fresh promise that stays unresolved, so a test can look at the window
        // while the question is still open. A second question replaces the first promise.
        channel->setMethodCallHandler([this](const QString& method, const QVariant&) {
            asked << method;
            answer.emplace();
            return answer->pending();
        });
        shell = std::make_unique<WindowShell>(window.get(), *channel);
    }

    void cleanup()
    {
        // The shell was built on the window and the channel, so it goes before both.
        shell.reset();
        channel.reset();
        window.reset();
    }

    void closeWaitsForTheProgramsYes_data()
    {
        QTest::addColumn<bool>("implemented");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes") << true << true << true;
        QTest::newRow("no") << true << false << false;
        // A program that does not handle the question counts as a no: the window stays.
        QTest::newRow("not implemented") << false << false << false;
    }

    void closeWaitsForTheProgramsYes()
    {
        QFETCH(bool, implemented);
        QFETCH(bool, yes);
        QFETCH(bool, closes);
        QVERIFY(!window->close());
        QCOMPARE(asked, QStringList{close_channel_346::askClose()});
        QVERIFY(window->isVisible());
        answer->resolve(implemented ? MethodResult::success(yes) : MethodResult::notImplemented());
        // The answer may take effect only after the event loop has run, hence the retrying
        // compare.
        QTRY_COMPARE(window->isVisible(), !closes);
        if (closes)
            return;
        // The next close asks again.
        QVERIFY(!window->close());
        QCOMPARE(asked.size(), 2);
    }

    void bringsTheWindowToTheFront()
    {
        window->setWindowStates(Qt::WindowMinimized);
        const std::optional<MethodResult> result = settled(channel->invokeMethod(close_channel_346::bringToFront()));
        QVERIFY(result && result->implemented);
        QVERIFY(!(window->windowStates() & Qt::WindowMinimized));

        const std::optional<MethodResult> other = settled(channel->invokeMethod(QStringLiteral("maximize")));
        QVERIFY(other && !other->implemented);
    }

    void goneShellAnswersNothing()
    {
        shell.reset();
        // With no shell to hold it back, the close succeeds at once and no question is asked.
        QVERIFY(window->close());
        QVERIFY(asked.isEmpty());
        QVERIFY(!settled(channel->invokeMethod(close_channel_346::bringToFront()))->implemented);
    }
};

KORVANE_TEST(TestWindowShell)
#include "test_window_shell.moc"
