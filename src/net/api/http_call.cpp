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
        // Stops a reply whose body announces or reaches more than the bound (what was
        // taken of it and what waits), so memory stays bounded whatever the server sends.
        // Qt stops reading while its buffer is full; the buffer holds a little more than
        // the bound (Qt fills it in pieces of up to 256 KB and waits once the next piece
        // does not fit), so a body beyond the bound is always seen. Qt hands the size to
        // the request's network side only once that side exists: a GET's at once, but a
        // request with a body's after a queued start, so the size is given again after
        // that start, or a POST's body would stream into memory unbounded until the check
        // below caught up.
        limitReadBuffer();
        QMetaObject::invokeMethod(this, &ReplyWatch::limitReadBuffer, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::checkSize);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::takeBody);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::finish);
        _limit = Clock::current().singleShot(limitMs, this, [this] { giveUp(Failure::timeout()); });
    }

    Pending<Reply> pending() const { return _promise.pending(); }

private:
    void limitReadBuffer() { _reply->setReadBufferSize(kMaxReplyBytes + 1024 * 1024); }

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
        _limit.cancel();
        // A body that grew past the bound in the delivery that ended it is no answer either.
        if (tooLarge()) {
            _reply->deleteLater();
            _promise.reject(tooLargeFailure());
            return;
        }
        const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors below ContentAccessDenied are the line's own (refused, reset, TLS, proxy):
        // whatever arrived of a body then is not an answer.
        const bool lineFailed =
            _reply->error() != QNetworkReply::NoError && _reply->error() < QNetworkReply::ContentAccessDenied;
        if (!status.isValid() || lineFailed) {
            _reply->deleteLater();
            _promise.reject(Failure::transport(_reply->errorString()));
            return;
        }
        _status = status.toInt();
        // The reply, and this with it, stays until the rest of its body is taken.
        if (_reply->bytesAvailable() > 0)
            takeLater();
        else
            complete();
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

    QNetworkReply* const _reply;
    Promise<Reply> _promise;
    Timer _limit;
    QByteArray _body;            // what was taken of the body so far
    bool _takeQueued = false;    // a piece is to be taken in the next turn
    std::optional<int> _status;  // the reply has ended with this HTTP status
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
