#include "net/api/http_call.h"

#include "util/async/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace http_call {

namespace {

int portOf(const QUrl& url)
{
    return url.port(url.scheme() == u"https" ? 443 : url.scheme() == u"http" ? 80 : -1);
}

QNetworkRequest requestFor(const QUrl& url, const Headers& headers)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The APIs authenticate by bearer token only; a cookie a server sets must not ride along.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed by the watch below, each hop a reply of its own: Qt's own
    // following read the body after a redirect past the read buffer, into gigabytes.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// What Qt may hold of a reply's body: a little more than the bound (Qt fills it in pieces
// of up to 256 KB and waits once the next piece does not fit), so a body beyond the bound
// is always seen.
constexpr qint64 kReadBuffer = kMaxReplyBytes + 1024 * 1024;

// Qt's network thread sends the request as soon as it is made, and takes the reply's buffer
// size only as a queued message after it: the size follows the request at once, so that it
// is there before the answer. (A body that streams in from the first microsecond faster
// than that thread reads, as a server on the same machine can send it on a connection
// kept open, can still keep the thread from ever taking the message: Qt's own fault.)
QNetworkReply* send(QNetworkAccessManager& nam, QNetworkAccessManager::Operation operation, const QUrl& url,
                    const Headers& headers, const QByteArray& body)
{
    const QNetworkRequest request = requestFor(url, headers);
    QNetworkReply* const reply =
        operation == QNetworkAccessManager::PostOperation ? nam.post(request, body) : nam.get(request);
    reply->setReadBufferSize(kReadBuffer);
    return reply;
}

// What one exchange waits for, kept as a child of its present reply. Qt's network thread
// may release the slot objects of a reply's connections, so those connections are member
// functions that hold nothing: the promise and the time limit live here and go with the
// reply, on the reply's own thread. A redirect is followed with a fresh reply, which the
// watch moves to: each hop's body is bounded and read as the first one's, and the time
// limit is the whole request's.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply* reply, qint64 limitMs, Headers headers, QByteArray upload)
        : QObject(reply), _reply(reply), _headers(std::move(headers)), _upload(std::move(upload))
    {
        watchReply();
        _limit = Clock::current().singleShot(limitMs, this, [this] { giveUp(Failure::timeout()); });
    }

    Pending<Reply> pending() const { return _promise.pending(); }

private:
    void watchReply()
    {
        // Stops a reply whose body announces or reaches more than the bound (what was
        // taken of it and what waits), so memory stays bounded whatever the server sends:
        // Qt stops reading while its buffer is full. Qt hands the buffer size to the
        // request's network side only once that side exists: a GET's at once (`send`),
        // but a request with a body's after a queued start, so the size is given again
        // after that start, or a POST's body would stream into memory unbounded until the
        // check below caught up.
        QMetaObject::invokeMethod(this, &ReplyWatch::limitReadBuffer, Qt::QueuedConnection);
        connect(_reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::checkSize);
        connect(_reply, &QNetworkReply::readyRead, this, &ReplyWatch::takeBody);
        connect(_reply, &QNetworkReply::finished, this, &ReplyWatch::finish);
    }

    void limitReadBuffer() { _reply->setReadBufferSize(kReadBuffer); }

    bool tooLarge() const
    {
        const QVariant announced = _reply->header(QNetworkRequest::ContentLengthHeader);
        return _body.size() + _reply->bytesAvailable() > kMaxReplyBytes
            || (announced.isValid() && announced.toLongLong() > kMaxReplyBytes);
    }

    void checkSize()
    {
        if (tooLarge())
            giveUp(tooLargeFailure());
    }

    // Takes a piece of what came of the body, and the rest a piece a turn. Taken whole at
    // its end, a body of megabytes would be copied in one turn onto memory the process
    // may have to take fresh from the system a page at a time: on some machines a
    // megabyte of that costs some 5 ms. Qt hands over megabytes at once when they came
    // fast.
    void takeBody()
    {
        if (_promise.isDone())
            return;
        if (tooLarge()) {
            giveUp(tooLargeFailure());
            return;
        }
        const qsizetype at = _body.size();
        const qsizetype piece = qsizetype(std::min(_reply->bytesAvailable(), kBodyPiece));
        const qsizetype needed = at + piece;
        if (needed > _body.capacity()) {
            // Room for the whole body at once, so that it is never copied as it grows: its
            // announced length, else the bound once it outgrows a piece (the system gives
            // the memory only as it is written).
            const QVariant announced = _reply->header(QNetworkRequest::ContentLengthHeader);
            if (announced.isValid() && announced.toLongLong() > 0)
                _body.reserve(std::max(needed, qsizetype(announced.toLongLong())));
            else if (needed > kBodyPiece)
                _body.reserve(qsizetype(kMaxReplyBytes));
        }
        // Read straight into the body: a piece of its own would be memory fresh from the
        // system at every turn.
        _body.resize(needed);
        _body.resize(at + qsizetype(std::max<qint64>(_reply->read(_body.data() + at, piece), 0)));
        if (_reply->bytesAvailable() > 0)
            takeLater();
        else if (_status)
            complete();
    }

    void takeLater()
    {
        if (_takeQueued)
            return;
        _takeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _takeQueued = false;
                takeBody();
            },
            Qt::QueuedConnection);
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
        // A body that grew past the bound in the delivery that ended it is no answer either.
        if (tooLarge()) {
            giveUp(tooLargeFailure());
            return;
        }
        const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors below ContentAccessDenied are the line's own (refused, reset, TLS, proxy):
        // whatever arrived of a body then is not an answer.
        const bool lineFailed =
            _reply->error() != QNetworkReply::NoError && _reply->error() < QNetworkReply::ContentAccessDenied;
        if (!status.isValid() || lineFailed) {
            giveUp(Failure::transport(_reply->errorString()));
            return;
        }
        if (follow(status.toInt()))
            return;
        _limit.cancel();
        _status = status.toInt();
        // The reply, and this with it, stays until the rest of its body is taken.
        if (_reply->bytesAvailable() > 0)
            takeLater();
        else
            complete();
    }

    // Follows a redirect as Qt's same-origin policy did: 301, 302, 303 and 305 turn into a
    // GET without body or Content-Type, 307 and 308 keep the method and the body; a target
    // elsewhere, or one hop too many, fails as Qt failed it. Answers false when the reply
    // is no redirect to follow (none with a web address): it is then the answer itself.
    bool follow(int status)
    {
        if (status != 301 && status != 302 && status != 303 && status != 305 && status != 307 && status != 308)
            return false;
        const QUrl location = QUrl::fromEncoded(_reply->rawHeader("Location"));
        if (!location.isValid())
            return false;
        if (_hops == kMaxRedirects) {
            giveUp(Failure::transport(QStringLiteral("Too many redirects")));
            return true;
        }
        const QUrl from = _reply->request().url();
        QUrl target = location.isRelative() ? from.resolved(location) : location;
        if (target.scheme() != u"http" && target.scheme() != u"https")
            return false;
        // The token and the body go to the server they were meant for only.
        if (!sameOrigin(from, target)) {
            giveUp(Failure::transport(QStringLiteral("Insecure redirect")));
            return true;
        }
        // Credentials the server names in the address are not taken up.
        target.setUserInfo({});
        QNetworkAccessManager::Operation operation = _reply->operation();
        if (status != 307 && status != 308 && operation != QNetworkAccessManager::GetOperation) {
            operation = QNetworkAccessManager::GetOperation;
            _upload.clear();
        }
        if (operation == QNetworkAccessManager::GetOperation)
            _headers.removeIf([](const auto& header) { return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
        QNetworkAccessManager* const nam = _reply->manager();
        disconnect(_reply, nullptr, this, nullptr);
        _reply->deleteLater();
        ++_hops;
        _body.clear();
        _reply = send(*nam, operation, target, _headers, _upload);
        setParent(_reply);
        watchReply();
        return true;
    }

    void complete()
    {
        _reply->deleteLater();
        // Room kept for a body of unknown length goes back.
        _body.squeeze();
        _promise.resolve(Reply{*_status, std::exchange(_body, {}), _reply->rawHeader("Content-Type")});
    }

    // The piece of a body taken in one turn.
    static constexpr qint64 kBodyPiece = 256 * 1024;

    QNetworkReply* _reply;       // the reply of the present hop
    Headers _headers;            // the headers of the next hop
    QByteArray _upload;          // the body of a POST, sent again on 307 and 308
    int _hops = 0;               // redirects followed so far
    Promise<Reply> _promise;
    Timer _limit;
    QByteArray _body;            // what was taken of the body so far
    bool _takeQueued = false;    // a piece is to be taken in the next turn
    std::optional<int> _status;  // the reply has ended with this HTTP status
};

Pending<Reply> watch(QNetworkAccessManager& nam, QNetworkAccessManager::Operation operation, const QUrl& url,
                     const Headers& headers, const QByteArray& body, qint64 limitMs)
{
    return (new ReplyWatch(send(nam, operation, url, headers, body), limitMs, headers, body))->pending();
}

}  // namespace

Pending<Reply> get(QNetworkAccessManager& nam, const QUrl& url, const Headers& headers, qint64 limitMs)
{
    return watch(nam, QNetworkAccessManager::GetOperation, url, headers, {}, limitMs);
}

Pending<Reply> post(QNetworkAccessManager& nam, const QUrl& url, const Headers& headers, const QByteArray& body,
                    qint64 limitMs)
{
    return watch(nam, QNetworkAccessManager::PostOperation, url, headers, body, limitMs);
}

bool sameOrigin(const QUrl& from, const QUrl& target)
{
    return target.scheme() == from.scheme() && target.host() == from.host() && portOf(target) == portOf(from);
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
