#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where every line of the client ends. The servers are the service's own; this is what the
// client relies on of each, and every address follows from one base (below):
// - General web API (HTTP, JSON bodies) at defaultApiUrl: login and standings. An answer
//   below 400 carries the member record with "token" and "ws_token"; 400 or more carries
//   {"error": text}.
// - Report and community-board API (HTTP, JSON bodies, the member's WebSocket token as
//   bearer token) at the same origin: "/api/community/report", "/api/community/boards",
//   "/api/community/post".
// - Game server (WebSocket, defaultGameUrl, path "/game"): one JSON object per text frame,
//   keyed by "type".
// - Lobby server (WebSocket, defaultLobbyUrl, path "/lobby"): requests answered by their
//   type followed by "_ok", or by "error" {"code", "error"}.
// - Study server (WebSocket): its address comes from the game address
//   (kentouUrlFromGameUrl).
// - Correspondence API (HTTP, JSON bodies) at defaultMailUrl, under "/api/mail/": the
//   guide-box texts without login, the login and the room kinds.
// Texts meant for the member come in Japanese and are shown as they come; any other server
// text is replaced by the program's own wording (net_error_text_322).
//
// The program has no address setting of its own: a page served over the web talks to the
// host that served it, and the desktop program, whose page base is a local file, talks to
// the service site fixed at build time. A build without a service site talks to the local
// test service on the loopback ports.
namespace server_addresses {

// The https address of the service's public web site as this build was configured;
// empty when it was not.
QString serviceSite();

// An http or https address of a host other than "localhost" and "127.0.0.1".
bool isServedFromRemoteWeb(const QUrl& address);

// The page base when it is served from a remote host, else the service site when that
// qualifies, else none.
std::optional<QUrl> effectiveBase(const QUrl& pageBase, const QString& site = serviceSite());

// WebSocket addresses of the game and lobby links: wss on an https base, ws otherwise.
QString defaultGameUrl(const QUrl& pageBase, const QString& site = serviceSite());
QString defaultLobbyUrl(const QUrl& pageBase, const QString& site = serviceSite());

// Origins (scheme and authority, no trailing slash) of the general and the
// correspondence API; they differ only in their paths.
QString defaultApiUrl(const QUrl& pageBase, const QString& site = serviceSite());
QString defaultMailUrl(const QUrl& pageBase, const QString& site = serviceSite());

// Pages of the service site: on the base when it belongs to the service's domain (the
// domain itself or a sub-domain), else on the service site. With no site at all they are
// the bare paths, which the opener refuses.
QString downloadPageUrl(const QUrl& pageBase, const QString& site = serviceSite());
QString registerPageUrl(const QUrl& pageBase, const QString& site = serviceSite());
QString kiyakuPageUrl(const QUrl& pageBase, const QString& site = serviceSite());

// The service's support mail address, shown where the member is asked to write to the
// office: the build's setting, else "support@" and the service site's host ("localhost"
// for a build without a site).
QString supportMail(const QString& site = serviceSite());

// The home page of the ranking contest (ルカノ): the build's setting, else "/rukano/" on
// the service site (a bare path, which the opener refuses, for a build without a site).
QString rukanoHomeUrl(const QString& site = serviceSite());

// The name of the payment provider whose page takes a member's card number: the build's
// setting, empty when the build names none.
QString paymentProvider();

// The study link's address from the game link's: the first ":8765" becomes ":8767";
// otherwise a trailing "/game" becomes "/kentou"; otherwise it is unchanged.
QString kentouUrlFromGameUrl(const QString& gameUrl);

}  // namespace server_addresses
