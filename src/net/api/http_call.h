#pragma once

#include "util/async/pending.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

class QNetworkAccessManager;

// One HTTP exchange of the API clients, limited on the program's clock so that a server
// that accepts and never answers cannot hold a screen (and tests advance a manual clock).
namespace http_call {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;  // the Content-Type header as sent, empty when missing
};

// Every API request that has no time limit of its own gets this one.
inline constexpr qint64 kDefaultLimitMs = 60'000;

// The largest reply body taken; the APIs answer with a few kilobytes.
inline constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;

// The redirects one request follows (Qt's own limit is 50); the APIs redirect once if ever.
inline constexpr int kMaxRedirects = 5;

// Sends GET (empty method body) or POST with exactly `headers` (no cookies are loaded or
// saved). Redirects are followed only within the same origin (sameOrigin), so a token or
// password never goes to another server, and at most kMaxRedirects of them; 307 and
// 308 repeat the method and body, the others turn into a GET without body or
// Content-Type. Completes with the reply whatever its HTTP status; fails with a transport
// failure when no HTTP answer came, on a redirect elsewhere or one too many, and when the
// body of any reply grows beyond kMaxReplyBytes (the rest is not read); fails with a
// timeout failure (the request aborted) when no answer came within `limitMs`, counted over
// all redirects.
Pending<Reply> get(QNetworkAccessManager& nam, const QUrl& url, const Headers& headers, qint64 limitMs);
Pending<Reply> post(QNetworkAccessManager& nam, const QUrl& url, const Headers& headers, const QByteArray& body,
                    qint64 limitMs);

// Whether `target` is on the server `from` names: the same scheme, host and port, a port
// left out being the scheme's own (http 80, https 443), as the web counts an origin.
bool sameOrigin(const QUrl& from, const QUrl& target);

// The text of a reply body as UTF-8: bodies whose Content-Type names another charset are
// converted; an unknown charset leaves the bytes as they are.
QByteArray utf8Body(const Reply& reply);

}  // namespace http_call
