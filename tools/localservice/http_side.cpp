#include "localservice/http_side.h"

#include "util/async/clock.h"
#include "util/json/json.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

namespace {

LocalRequest copyOf(const QHttpServerRequest& request)
{
    LocalRequest copy;
    copy.method = request.method() == QHttpServerRequest::Method::Post ? QByteArray("POST") : QByteArray("GET");
    copy.path = request.url().path();
    copy.query = request.url().query(QUrl::FullyEncoded);
    for (const auto& [name, value] : request.headers())
        copy.headers.append({name, value});
    copy.body = request.body();
    return copy;
}

void write(QHttpServerResponder& responder, const LocalAnswer& answer)
{
    responder.write(answer.body, answer.contentType, QHttpServerResponder::StatusCode(answer.status));
}

}  // namespace

HttpSide::HttpSide(FaultScript& faults, LocalAnswer expiredAnswer, QObject* parent)
    : QObject(parent), _faults(faults), _expiredAnswer(std::move(expiredAnswer))
{
    _server.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        write(responder, LocalAnswer::json(404, Json{{"error", "not found"}}));
    });
}

HttpSide::~HttpSide() = default;

void HttpSide::route(const QString& path, QHttpServerRequest::Method method, Handler handler)
{
    _server.route(path, method,
                  [this, handler = std::move(handler)](const QHttpServerRequest& request,
                                                       QHttpServerResponder&& responder) {
                      _serve(copyOf(request), std::move(responder), handler);
                  });
}

quint16 HttpSide::listen(const QHostAddress& address, quint16 port)
{
    const quint16 bound = _server.listen(address, port);
    if (bound != 0)
        _baseUrl = QStringLiteral("http://%1:%2").arg(address.toString()).arg(bound);
    return bound;
}

void HttpSide::_serve(const LocalRequest& request, QHttpServerResponder&& responder, const Handler& handler)
{
    _faults.record(request);
    const std::optional<Fault> fault = _faults.take(request.path);
    LocalAnswer answer;
    if (fault && fault->kind == Fault::Kind::answer)
        answer = fault->answer;
    else if (_faults.takeExpired(request.bearer()))
        answer = _expiredAnswer;
    else
        answer = handler(request);

    if (!fault || fault->kind == Fault::Kind::answer) {
        write(responder, answer);
        return;
    }
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    if (fault->kind == Fault::Kind::never) {
        _held.push_back(std::move(held));
        return;
    }
    // Writing to a responder whose client has gone crashes: write only while it lives. Held
    // as a QObject, so a check never casts a socket that is being destroyed.
    QPointer<QObject> socket(held->socket());
    Clock::current()
        .singleShot(fault->delayMs, this,
                    [held, socket, answer] {
                        if (socket)
                            write(*held, answer);
                    })
        .detach();
}
