#include "net/api/server_addresses.h"
#include "support/test_registry.h"

#include <QTest>

using namespace server_addresses;

namespace {

const QString kSite = QStringLiteral("https://korvane.example.jp");
const QString kDesktopBase = QStringLiteral("file:///opt/korvane/");

}  // namespace

class TestServerAddresses : public QObject {
    Q_OBJECT
private slots:
    void servedFromRemoteWeb_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("remote");
        QTest::newRow("https host") << "https://go.example.net/app/" << true;
        QTest::newRow("http host with port") << "http://go.example.net:8080" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://go.example.net/" << true;
        QTest::newRow("localhost") << "http://localhost:8080/" << false;
        QTest::newRow("localhost in capitals") << "http://LocalHost/" << false;
        QTest::newRow("loopback") << "https://127.0.0.1/" << false;
        QTest::newRow("local file") << kDesktopBase << false;
        QTest::newRow("other scheme") << "ftp://go.example.net/" << false;
        QTest::newRow("no host") << "https:///index.html" << false;
        QTest::newRow("empty") << "" << false;
    }
    void servedFromRemoteWeb()
    {
        QFETCH(QString, address);
        QFETCH(bool, remote);
        QCOMPARE(isServedFromRemoteWeb(QUrl(address)), remote);
    }

    void effectiveBaseChoice_data()
    {
        QTest::addColumn<QString>("pageBase");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("base");  // empty: none
        QTest::newRow("remote page") << "https://go.example.net/app/" << kSite << "https://go.example.net/app/";
        QTest::newRow("desktop takes the site") << kDesktopBase << kSite << kSite;
        QTest::newRow("localhost page takes the site") << "http://localhost:8080/" << kSite << kSite;
        QTest::newRow("no site") << kDesktopBase << "" << "";
        QTest::newRow("site on loopback") << kDesktopBase << "http://127.0.0.1:5000" << "";
        QTest::newRow("site not a web address") << kDesktopBase << "korvane.example.jp" << "";
    }
    void effectiveBaseChoice()
    {
        QFETCH(QString, pageBase);
        QFETCH(QString, site);
        QFETCH(QString, base);
        const std::optional<QUrl> chosen = effectiveBase(QUrl(pageBase), site);
        QCOMPARE(chosen.has_value(), !base.isEmpty());
        if (chosen)
            QCOMPARE(*chosen, QUrl(base));
    }

    void endpoints_data()
    {
        QTest::addColumn<QString>("pageBase");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<QString>("api");  // the correspondence API shares the origin

        QTest::newRow("https base with a port")
            << "https://go.example.net:8443/app/index.html?x=1#top" << kSite << "wss://go.example.net:8443/game"
            << "wss://go.example.net:8443/lobby" << "https://go.example.net:8443";
        QTest::newRow("http base") << "http://go.example.net/app/" << kSite << "ws://go.example.net/game"
                                   << "ws://go.example.net/lobby" << "http://go.example.net";
        QTest::newRow("host in capitals") << "HTTPS://Go.Example.NET/" << kSite << "wss://go.example.net/game"
                                          << "wss://go.example.net/lobby" << "https://go.example.net";
        QTest::newRow("user info dropped") << "https://member:secret@go.example.net/" << kSite
                                           << "wss://go.example.net/game" << "wss://go.example.net/lobby"
                                           << "https://go.example.net";
        QTest::newRow("ipv6 host") << "https://[2001:db8::1]:8443/" << kSite << "wss://[2001:db8::1]:8443/game"
                                   << "wss://[2001:db8::1]:8443/lobby" << "https://[2001:db8::1]:8443";
        QTest::newRow("desktop") << kDesktopBase << kSite << "wss://korvane.example.jp/game"
                                 << "wss://korvane.example.jp/lobby" << kSite;
        QTest::newRow("localhost page") << "http://localhost:8080/" << kSite << "wss://korvane.example.jp/game"
                                        << "wss://korvane.example.jp/lobby" << kSite;
        QTest::newRow("loopback page") << "http://127.0.0.1:8080/" << kSite << "wss://korvane.example.jp/game"
                                       << "wss://korvane.example.jp/lobby" << kSite;
        QTest::newRow("site with a trailing slash")
            << kDesktopBase << "https://korvane.example.jp/" << "wss://korvane.example.jp/game"
            << "wss://korvane.example.jp/lobby" << kSite;
        QTest::newRow("http site") << kDesktopBase << "http://korvane.example.jp:8000" << "ws://korvane.example.jp:8000/game"
                                   << "ws://korvane.example.jp:8000/lobby" << "http://korvane.example.jp:8000";
    }
    void endpoints()
    {
        QFETCH(QString, pageBase);
        QFETCH(QString, site);
        QFETCH(QString, game);
        QFETCH(QString, lobby);
        QFETCH(QString, api);
        const QUrl base(pageBase);
        QCOMPARE(defaultGameUrl(base, site), game);
        QCOMPARE(defaultLobbyUrl(base, site), lobby);
        QCOMPARE(defaultApiUrl(base, site), api);
        QCOMPARE(defaultMailUrl(base, site), api);
    }

    void loopbackDefaults_data()
    {
        QTest::addColumn<QString>("pageBase");
        QTest::addColumn<QString>("site");
        QTest::newRow("desktop, empty site") << kDesktopBase << "";
        QTest::newRow("localhost page, empty site") << "http://localhost/" << "";
        QTest::newRow("site on localhost") << kDesktopBase << "https://localhost:8443";
        QTest::newRow("site not http") << kDesktopBase << "ftp://korvane.example.jp";
    }
    void loopbackDefaults()
    {
        QFETCH(QString, pageBase);
        QFETCH(QString, site);
        const QUrl base(pageBase);
        QCOMPARE(defaultGameUrl(base, site), QStringLiteral("ws://127.0.0.1:8765"));
        QCOMPARE(defaultLobbyUrl(base, site), QStringLiteral("ws://127.0.0.1:8766"));
        QCOMPARE(defaultApiUrl(base, site), QStringLiteral("http://127.0.0.1:5055"));
        QCOMPARE(defaultMailUrl(base, site), QStringLiteral("http://127.0.0.1:5056"));
    }

    // The build setting reaches the code: an unconfigured build talks to the local test
    // service, a configured one to its site.
    void buildSettingIsTheDefaultSite()
    {
        const QUrl desktop(kDesktopBase);
        if (serviceSite().isEmpty()) {
            QCOMPARE(defaultGameUrl(desktop), QStringLiteral("ws://127.0.0.1:8765"));
            QCOMPARE(downloadPageUrl(desktop), QStringLiteral("/download/"));
        } else {
            QCOMPARE(defaultApiUrl(desktop), QUrl(serviceSite()).adjusted(QUrl::RemovePath).toString());
        }
    }

    void pages_data()
    {
        QTest::addColumn<QString>("pageBase");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("origin");  // followed by each page's path

        QTest::newRow("desktop") << kDesktopBase << kSite << kSite;
        QTest::newRow("service domain with a port") << "https://korvane.example.jp:8443/app/" << kSite
                                                    << "https://korvane.example.jp:8443";
        QTest::newRow("sub-domain in capitals") << "https://Beta.KORVANE.Example.JP/" << kSite
                                                << "https://beta.korvane.example.jp";
        QTest::newRow("http on a sub-domain") << "http://www.korvane.example.jp/" << kSite
                                              << "http://www.korvane.example.jp";
        QTest::newRow("site domain in capitals") << "https://beta.korvane.example.jp/" << "https://KORVANE.example.jp"
                                                 << "https://beta.korvane.example.jp";
        QTest::newRow("other host") << "https://go.example.net/" << kSite << kSite;
        QTest::newRow("look-alike host") << "https://evilkorvane.example.jp/" << kSite << kSite;
        QTest::newRow("domain inside another") << "https://korvane.example.jp.example.net/" << kSite << kSite;
        QTest::newRow("site with a trailing slash") << kDesktopBase << "https://korvane.example.jp/" << kSite;
        QTest::newRow("no site: bare paths") << kDesktopBase << "" << "";
        QTest::newRow("no site, remote page") << "https://go.example.net/" << "" << "";
        QTest::newRow("no site, host ending in a dot") << "https://go.example.net./" << "" << "";
    }
    void pages()
    {
        QFETCH(QString, pageBase);
        QFETCH(QString, site);
        QFETCH(QString, origin);
        const QUrl base(pageBase);
        QCOMPARE(downloadPageUrl(base, site), origin + QStringLiteral("/download/"));
        QCOMPARE(registerPageUrl(base, site), origin + QStringLiteral("/touroku/"));
        QCOMPARE(kiyakuPageUrl(base, site), origin + QStringLiteral("/annai/kiyaku.html"));
    }

    void kentouUrl_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("kentou");
        QTest::newRow("loopback port") << "ws://127.0.0.1:8765" << "ws://127.0.0.1:8767";
        QTest::newRow("port and path: only the port") << "wss://go.example.net:8765/game"
                                                      << "wss://go.example.net:8767/game";
        QTest::newRow("first port only") << "ws://h:8765/x:8765" << "ws://h:8767/x:8765";
        QTest::newRow("trailing game path") << "wss://korvane.example.jp/game" << "wss://korvane.example.jp/kentou";
        QTest::newRow("game path not trailing") << "wss://korvane.example.jp/game/1" << "wss://korvane.example.jp/game/1";
        QTest::newRow("unchanged") << "wss://korvane.example.jp/lobby" << "wss://korvane.example.jp/lobby";
        QTest::newRow("empty") << "" << "";
    }
    void kentouUrl()
    {
        QFETCH(QString, game);
        QFETCH(QString, kentou);
        QCOMPARE(kentouUrlFromGameUrl(game), kentou);
    }

    void supportMail_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("mail");
        QTest::newRow("the site's host") << "https://korvane.example.jp/" << "support@korvane.example.jp";
        QTest::newRow("a port does not count") << "https://go.example.net:8443" << "support@go.example.net";
        QTest::newRow("no site") << "" << "support@localhost";
    }
    void supportMail()
    {
        QFETCH(QString, site);
        QFETCH(QString, mail);
        // A build configured with its own address shows that one everywhere.
        const QString configured = server_addresses::supportMail(QStringLiteral("https://other.example.org"));
        if (!configured.endsWith(QStringLiteral("@other.example.org")))
            QSKIP("this build names its own support address");
        QCOMPARE(server_addresses::supportMail(site), mail);
    }

    void rukanoHome_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("home");
        QTest::newRow("on the site") << "https://korvane.example.jp/" << "https://korvane.example.jp/rukano/";
        QTest::newRow("the port kept") << "https://go.example.net:8443" << "https://go.example.net:8443/rukano/";
        QTest::newRow("no site: a bare path") << "" << "/rukano/";
    }
    void rukanoHome()
    {
        QFETCH(QString, site);
        QFETCH(QString, home);
        const QString configured = server_addresses::rukanoHomeUrl(QStringLiteral("https://other.example.org"));
        if (!configured.startsWith(QStringLiteral("https://other.example.org/")))
            QSKIP("this build names its own contest home");
        QCOMPARE(server_addresses::rukanoHomeUrl(site), home);
    }
};

KORVANE_TEST(TestServerAddresses)
#include "test_server_addresses.moc"
