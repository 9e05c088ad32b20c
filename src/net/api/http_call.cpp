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
        // bound is always seen. Qt hands the size to the request's network side only once
        // that side exists: a GET's at once, but a request with a body's after a queued
        // start, so the size is given again after that start, or a POST's body would stream
        // into memory unbounded until the check below caught up.
        limitReadBuffer();
        QMetaObject::invokeMethod(this, &ReplyWatch::limitReadBuffer, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::checkSize);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::checkSize);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::finish);
        _limit = Clock::current().singleShot(limitMs, this, [this] { giveUp(Failure::timeout()); });
    }

    Pending<Reply> pending() const { return _promise.pending(); }

private:
    void limitReadBuffer() { _reply->setReadBufferSize(kMaxReplyBytes + 1024 * 1024); }

    bool tooLarge() const
    {
        const QVariant announced = _reply->header(QNetworkRequest::ContentLengthHeader);
        return _reply->bytesAvailable() > kMaxReplyBytes
            || (announced.isValid() && announced.toLongLong() > kMaxReplyBytes);
    }

    void checkSize()
    {
        if (tooLarge())
            giveUp(tooLargeFailure());
    }

    static Failure tooLargeFailure()
    {
        return Failure::transport(QStringLiteral("reply larger than %1 bytes").arg(kMaxReplyBytes));
    }

    // Ends the exchange before its reply has. The reply is let go rather than aborted: Qt's
    // network thread may already have sent it a failure of the line (a server that cut
    // the body off at that moment), and an abort before that failure arrives makes Qt
    // take two failures for one reply. Letting it go stops its network side all the
    // same, and the read buffer holds what arrives meanwhile.
    void giveUp(const Failure& failure)
    {
        _limit.cancel();
        disconnect(_reply, nullptr, this, nullptr);
        _reply->deleteLater();
        _promise.reject(failure);
    }

    void finish()
    {
        _limit.cancel();
        _reply->deleteLater();
        // A body that grew past the bound in the delivery that ended it is no answer either.
        if (tooLarge()) {
            _promise.reject(tooLargeFailure());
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
