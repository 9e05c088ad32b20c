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
    return request;
}

Pending<Reply> watch(QNetworkReply* reply, qint64 limitMs)
{
    Promise<Reply> promise;
    auto timedOut = std::make_shared<bool>(false);
    auto limit = std::make_shared<Timer>(Clock::current().singleShot(limitMs, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    }));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, timedOut, limit] {
        limit->cancel();
        reply->deleteLater();
        if (*timedOut) {
            promise.reject(Failure::timeout());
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
