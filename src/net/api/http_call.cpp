#include "net/api/http_call.h"

#include "util/async/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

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

// What one exchange waits for, kept as a child of its reply. Qt's network thread may
// release the slot objects of a reply's connections, so those connections are member
// functions that hold nothing: the promise and the time limit live here and go with the
// reply, on the reply's own thread.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply* reply, qint64 limitMs) : QObject(reply), _reply(reply)
    {
        // Stops a reply whose body announces or reaches more than the bound, so memory
        // stays bounded whatever the server sends. Qt stops reading while its buffer is
        // full; the buffer holds a little more than the bound (Qt fills it in pieces of up
        // to 256 KB and waits once the next piece does not fit), so a body beyond the
        // bound is always seen.
        reply->setReadBufferSize(kMaxReplyBytes + 1024 * 1024);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::checkSize);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::checkSize);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::finish);
        _limit = Clock::current().singleShot(limitMs, this, [this] {
            _timedOut = true;
            _reply->abort();
        });
    }

    Pending<Reply> pending() const { return _promise.pending(); }

private:
    void checkSize()
    {
        if (_tooLarge)
            return;
        const QVariant announced = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (_reply->bytesAvailable() > kMaxReplyBytes
            || (announced.isValid() && announced.toLongLong() > kMaxReplyBytes)) {
            _tooLarge = true;
            _reply->abort();
        }
    }

    void finish()
    {
        _limit.cancel();
        _reply->deleteLater();
        if (_timedOut) {
            _promise.reject(Failure::timeout());
            return;
        }
        if (_tooLarge) {
            _promise.reject(Failure::transport(QStringLiteral("reply larger than %1 bytes").arg(kMaxReplyBytes)));
            return;
        }
        const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors below ContentAccessDenied are the line's own (refused, reset, TLS, proxy):
        // whatever arrived of a body then is not an answer.
        const bool lineFailed =
            _reply->error() != QNetworkReply::NoError && _reply->error() < QNetworkReply::ContentAccessDenied;
        if (!status.isValid() || lineFailed) {
            _promise.reject(Failure::transport(_reply->errorString()));
            return;
        }
        _promise.resolve(Reply{status.toInt(), _reply->readAll(), _reply->rawHeader("Content-Type")});
    }

    QNetworkReply* const _reply;
    Promise<Reply> _promise;
    Timer _limit;
    bool _timedOut = false;
    bool _tooLarge = false;
};

Pending<Reply> watch(QNetworkReply* reply, qint64 limitMs)
{
    return (new ReplyWatch(reply, limitMs))->pending();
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
