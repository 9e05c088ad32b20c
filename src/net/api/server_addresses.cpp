/*
 * Derives the client's server and page addresses from one base, which effectiveBase() picks from
 * the page address and the configured site. Socket and API addresses take scheme, host and port
 * from that base, or fall back to fixed loopback addresses when there is none. Page addresses use
 * the base only inside the service's domain and otherwise extend the site's own address.
 */
#include "net/api/server_addresses.h"

#include <QLatin1StringView>

namespace server_addresses {

namespace {

// On loopback each server has its own port, while addresses derived from a base share one host and
// port and differ by path. kentouUrlFromGameUrl() searches for the game port given here, so the
// two must change together.
constexpr QLatin1StringView kLoopbackGame("ws://127.0.0.1:8765");
constexpr QLatin1StringView kLoopbackLobby("ws://127.0.0.1:8766");
constexpr QLatin1StringView kLoopbackApi("http://127.0.0.1:5055");
constexpr QLatin1StringView kLoopbackMail("http://127.0.0.1:5056");

// Scheme and authority of the base under another scheme; the user info, path, query and
// fragment of the base never reach an endpoint.
QString originOf(const QUrl& base, const QString& scheme, const QString& path = {})
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(base.host());
    // port() is -1 when the base names none, and setPort(-1) leaves it out again; an explicit 8443
    // is carried over.
    url.setPort(base.port());
    url.setPath(path);
    return url.toString();
}

QString socketUrl(const QUrl& pageBase, const QString& site, QLatin1StringView loopback, const QString& path)
{
    const std::optional<QUrl> base = effectiveBase(pageBase, site);
    if (!base)
        return loopback;
    // Browsers block plain ws from an https page, so the socket scheme has to follow the base.
    return originOf(*base, base->scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"), path);
}

QString apiUrl(const QUrl& pageBase, const QString& site, QLatin1StringView loopback)
{
    const std::optional<QUrl> base = effectiveBase(pageBase, site);
    return base ? originOf(*base, base->scheme()) : QString(loopback);
}

// An empty domain belongs to nobody: without it every host ending in "." would match.
bool belongsToService(const QString& host, const QString& site)
{
    const QString domain = QUrl(site).host().toLower();
    if (domain.isEmpty())
        return false;
    const QString h = host.toLower();
    // The added dot makes the match end at a label: for the domain "a.example", "b.a.example"
    // belongs and "xa.example" does not.
    return h == domain || h.endsWith(u'.' + domain);
}

QString servicePage(const QUrl& pageBase, const QString& site, const QString& path)
{
    const std::optional<QUrl> base = effectiveBase(pageBase, site);
    // A host outside the service's domain may serve the program without having these pages, so the
    // site is used instead.
    if (base && belongsToService(base->host(), site))
        return originOf(*base, base->scheme(), path);
    QString onSite = site;
    // The paths begin with a slash, so a site ending in one would give two. Unlike originOf(),
    // this branch keeps a path that the site itself has.
    while (onSite.endsWith(u'/'))
        onSite.chop(1);
    return onSite + path;
}

}  // namespace

QString serviceSite()
{
    // QStringLiteral needs a literal, so the build must define the macro as a quoted string, even
    // if empty.
    return QStringLiteral(KORVANE_SERVICE_SITE);
}

QString supportMail(const QString& site)
{
    const QString configured = QStringLiteral(KORVANE_SUPPORT_MAIL);
    if (!configured.isEmpty())
        return configured;
    const QString host = QUrl(site).host();
    return QStringLiteral("support@") + (host.isEmpty() ? QStringLiteral("localhost") : host);
}

QString rukanoHomeUrl(const QString& site)
{
    const QString configured = QStringLiteral(KORVANE_RUKANO_HOME);
    if (!configured.isEmpty())
        return configured;
    // The empty page base never qualifies as remote, so the site alone decides, wherever the
    // program was served from.
    return servicePage(QUrl(), site, QStringLiteral("/rukano/"));
}

QString paymentProvider()
{
    return QStringLiteral(KORVANE_PAYMENT_PROVIDER);
}

bool isServedFromRemoteWeb(const QUrl& address)
{
    const QString scheme = address.scheme();
    const QString host = address.host();
    // Only these two names count as local; a machine on the local network is treated as remote.
    return (scheme == u"http" || scheme == u"https") && !host.isEmpty() && host != u"localhost"
        && host != u"127.0.0.1";
}

std::optional<QUrl> effectiveBase(const QUrl& pageBase, const QString& site)
{
    if (isServedFromRemoteWeb(pageBase))
        return pageBase;
    const QUrl siteUrl(site);
    // A site on localhost does not qualify either, so such a build ends at the loopback ports.
    if (siteUrl.isValid() && isServedFromRemoteWeb(siteUrl))
        return siteUrl;
    return std::nullopt;
}

QString defaultGameUrl(const QUrl& pageBase, const QString& site)
{
    return socketUrl(pageBase, site, kLoopbackGame, QStringLiteral("/game"));
}

QString defaultLobbyUrl(const QUrl& pageBase, const QString& site)
{
    return socketUrl(pageBase, site, kLoopbackLobby, QStringLiteral("/lobby"));
}

QString defaultApiUrl(const QUrl& pageBase, const QString& site)
{
    return apiUrl(pageBase, site, kLoopbackApi);
}

QString defaultMailUrl(const QUrl& pageBase, const QString& site)
{
    return apiUrl(pageBase, site, kLoopbackMail);
}

QString downloadPageUrl(const QUrl& pageBase, const QString& site)
{
    return servicePage(pageBase, site, QStringLiteral("/download/"));
}

QString registerPageUrl(const QUrl& pageBase, const QString& site)
{
    return servicePage(pageBase, site, QStringLiteral("/touroku/"));
}

QString kiyakuPageUrl(const QUrl& pageBase, const QString& site)
{
    return servicePage(pageBase, site, QStringLiteral("/annai/kiyaku.html"));
}

QString kentouUrlFromGameUrl(const QString& gameUrl)
{
    QString url = gameUrl;
    // The port is tried first because the loopback game address has no path. An address with both
    // ":8765" and "/game" changes only its port and keeps "/game".
    const qsizetype port = url.indexOf(u":8765");
    if (port >= 0)
        return url.replace(port, 5, QStringLiteral(":8767"));
    if (url.endsWith(u"/game"))
        return url.chopped(5) + QStringLiteral("/kentou");
    return url;
}

}  // namespace server_addresses
