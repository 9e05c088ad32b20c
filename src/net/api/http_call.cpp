#include "net/api/http_call.h"

#include "util/async/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <memory>

namespace http_call {

namespace {

QNetworkRequest requestFor(const QUrl& url, const Headers& headers)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The APIs authenticate by bearer token only; a cookie a server sets must not ride along.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Qt follows a redirect to any host by default, bearer token and POST body included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// Stops a reply whose body announces or reaches more than the bound, so memory stays
// bounded whatever the server sends. Qt stops reading while its buffer is full; the
// buffer holds a little more than the bound (Qt fills it in pieces of up to 256 KB and
// waits once the next piece does not fit), so a body beyond the bound is always seen.
void boundBody(QNetworkReply* reply, const std::shared_ptr<bool>& tooLarge)
{
    reply->setReadBufferSize(kMaxReplyBytes + 1024 * 1024);
    const auto check = [reply, tooLarge] {
        if (*tooLarge)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > kMaxReplyBytes
            || (announced.isValid() && announced.toLongLong() > kMaxReplyBytes)) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

Pending<Reply> watch(QNetworkReply* reply, qint64 limitMs)
{
    Promise<Reply> promise;
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    boundBody(reply, tooLarge);
    auto limit = std::make_shared<Timer>(Clock::current().singleShot(limitMs, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    }));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, timedOut, tooLarge, limit] {
        limit->cancel();
        reply->deleteLater();
        if (*timedOut) {
            promise.reject(Failure::timeout());
            return;
        }
        if (*tooLarge) {
            promise.reject(Failure::transport(QStringLiteral("reply larger than %1 bytes").arg(kMaxReplyBytes)));
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors below ContentAccessDenied are the line's own (refused, reset, TLS, proxy):
        // whatever arrived of a body then is not an answer.
        const bool lineFailed =
            reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
        if (!status.isValid() || lineFailed) {
            promise.reject(Failure::transport(reply->errorString()));
            return;
        }
        promise.resolve(Reply{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")});
    });
    return promise.pending();
}

}  // namespace

Pending<Reply> get(QNetworkAccessManager& nam, const QUrl& url, const Headers& headers, qint64 limitMs)
{
    return watch(nam.get(requestFor(url, headers)), limitMs);
}

Pending<Reply> post(QNetworkAccessManager& nam, const QUrl& url, const Headers& headers, const QByteArray& body,
                    qint64 limitMs)
{
    return watch(nam.post(requestFor(url, headers), body), limitMs);
}

QByteArray utf8Body(const Reply& reply)
{
    QByteArray charset;
    const QList<QByteArray> params = reply.contentType.split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray p = params[i].trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', QByteArray()).toLower();
    }
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8")
        return reply.body;
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return reply.body;
    const QString text = decoder.decode(reply.body);
    return decoder.hasError() ? reply.body : text.toUtf8();
}

}  // namespace http_call
