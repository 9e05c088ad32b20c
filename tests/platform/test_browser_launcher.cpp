/*
 * Checks which addresses the launcher behind gOpenUrl passes to the desktop and what it answers.
 * The suite installs browser_launcher::open once for the whole class, while each test gets its own
 * URL handlers, so a launched address ends in the catcher's list instead of a real program.
 */
#include "platform/browser_launcher.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/app/url_opener.h"

#include <QDesktopServices>
#include <QTest>

#include <optional>

// Captures the addresses that reach the system's launcher.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> caught;
public slots:
    void take(const QUrl& url) { caught << url; }
};

class TestBrowserLauncher : public QObject {
    Q_OBJECT
private:
    UrlCatcher catcher;
    BrowserLauncher previous;
    // Holds the refused schemes http and file too, so that one let through by mistake would show
    // up in the catcher.
    const QStringList schemes{"https", "mailto", "http", "file"};

private slots:
    void initTestCase()
    {
        previous = setBrowserLauncher(&browser_launcher::open);
    }

    void cleanupTestCase() { setBrowserLauncher(previous); }

    void init()
    {
        catcher.caught.clear();
        // The slot is found by its name as text, so renaming take breaks this only at run time.
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &catcher, "take");
    }

    void cleanup()
    {
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void handsOverOnlyWebAndMailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://korvane.example/annai/kiyaku.html" << true;
        QTest::newRow("mailto") << "mailto:support@korvane.example" << true;
        QTest::newRow("http") << "http://korvane.example/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("bare path") << "/etc/passwd" << false;
    }

    void handsOverOnlyWebAndMailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QCOMPARE(settled(gOpenUrl(QUrl(address))), opened);
        // The http row, for example, must answer false and also leave the list empty; a false
        // answer alone would not show that nothing was launched.
        QCOMPARE(catcher.caught, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    }

    void addressTheSystemCannotOpenAnswersFalse()
    {
        cleanup();  // no handler: the offscreen system opens nothing
        QCOMPARE(settled(gOpenUrl(QUrl("https://korvane.example/"))), false);
    }
};

KORVANE_TEST(TestBrowserLauncher)
#include "test_browser_launcher.moc"
