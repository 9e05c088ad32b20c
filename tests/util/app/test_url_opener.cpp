/*
 * Follows an address from gOpenUrl through the check on its form to a launcher, and the launcher's
 * answer back to a plain true or false. init installs a launcher that records the address and
 * leaves its answer open in a shared promise, which the test then settles; cleanup puts the
 * earlier launcher back. A refused address, a failing launcher, silence past the limit and a
 * missing launcher end as the value false, not as a failure.
 */
#include "support/settle.h"
#include "support/test_registry.h"
#include "util/app/url_opener.h"
#include "util/async/manual_clock.h"

#include <QTest>

#include <optional>

// The platform's launcher is replaced by one the test answers.
class TestUrlOpener : public QObject {
    Q_OBJECT
private:
    QList<QUrl> launched;
    // Empty until the launcher has been called, so a test may use it only after an accepted
    // address has gone through gOpenUrl.
    std::optional<Promise<bool>> launch;
    BrowserLauncher previous;

private slots:
    void init()
    {
        launched.clear();
        launch.reset();
        // Setting a launcher hands back the one it replaces, which is kept so that cleanup can
        // restore it.
        previous = setBrowserLauncher([this](const QUrl& url) {
            launched << url;
            // Each launch gets a fresh promise. It has to outlive this call, because a promise
            // that goes away unanswered fails its pending.
            launch.emplace();
            return launch->pending();
        });
    }

    // Runs after each test and table row, and so also undoes the empty launcher set in
    // withoutLauncherNothingOpens.
    void cleanup() { setBrowserLauncher(previous); }

    void onlyWebAndMailAddressesLeave_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("https") << "https://korvane.example/touroku/" << true;
        // QUrl keeps the scheme in lower case, so this address reaches the check as https.
        QTest::newRow("https in capitals") << "HTTPS://korvane.example/" << true;
        QTest::newRow("mailto") << "mailto:support@korvane.example?subject=x" << true;
        QTest::newRow("http") << "http://korvane.example/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("bare path") << "/usr/bin/xterm" << false;
        QTest::newRow("relative") << "download/" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("https without host") << "https:///path" << false;
        QTest::newRow("mailto without recipient") << "mailto:" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyWebAndMailAddressesLeave()
    {
        QFETCH(QString, address);
        QFETCH(bool, leaves);
        const QUrl url(address);
        QCOMPARE(kvOpensInBrowser(url), leaves);
        Pending<bool> opening = gOpenUrl(url);
        // For a refused address launch is still empty, so the row must return before the resolve
        // below.
        if (!leaves) {
            QVERIFY(launched.isEmpty());
            QCOMPARE(settled(opening), false);
            return;
        }
        QCOMPARE(launched, QList<QUrl>{url});
        launch->resolve(true);
        QCOMPARE(settled(opening), true);
    }

    void launcherAnswersBecomeTrueOrFalse_data()
    {
        QTest::addColumn<int>("answer");  // 1 true, 0 false, -1 failure
        QTest::addColumn<bool>("opened");
        QTest::newRow("handed over") << 1 << true;
        QTest::newRow("refused") << 0 << false;
        QTest::newRow("launcher failed") << -1 << false;
    }

    void launcherAnswersBecomeTrueOrFalse()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        Pending<bool> opening = gOpenUrl(QUrl("https://korvane.example/"));
        if (answer < 0)
            launch->reject(Failure::transport("no browser"));
        else
            launch->resolve(answer == 1);
        QCOMPARE(settled(opening), opened);
    }

    void silentLauncherIsGivenUpAfterTenSeconds()
    {
        // The clock must be in place before gOpenUrl is called, so that the time limit is counted
        // on it and not in real time.
        ManualClock clock;
        Pending<bool> opening = gOpenUrl(QUrl("https://korvane.example/"));
        clock.advance(kvOpenUrlLimitMs - 1);
        // Delivers queued calls first, so that a completion already on its way would show in
        // isDone.
        QCoreApplication::processEvents();
        QVERIFY(!opening.isDone());
        clock.advance(1);
        QCOMPARE(settled(opening), false);
        // A late answer changes nothing.
        launch->resolve(true);
        QCOMPARE(settled(opening), false);
    }

    void withoutLauncherNothingOpens()
    {
        setBrowserLauncher({});
        // The raw call is complete on return and carries a failure; gOpenUrl turns the same case
        // into false.
        Pending<bool> raw = kvOpenUrlByBrowser(QUrl("https://korvane.example/"));
        QVERIFY(raw.isDone());
        QVERIFY(!raw.outcome()->ok());
        QCOMPARE(settled(gOpenUrl(QUrl("https://korvane.example/"))), false);
    }
};

KORVANE_TEST(TestUrlOpener)
#include "test_url_opener.moc"
