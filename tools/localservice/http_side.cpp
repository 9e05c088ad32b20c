/*
 * Serves HTTP requests through Qt's server and lets a fault script bend the answers. Exact routes
 * are tried first; what they don't take falls to the missing handler, which tries the pattern
 * families. A match by either way goes through _serve, which consults the shared FaultScript
 * before it picks an answer and decides when, or whether, to write it. Handlers see a LocalRequest
 * copied from Qt's request, never the responder.
 */
#include "localservice/http_side.h"

#include "util/async/clock.h"
#include "util/json/json.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

namespace {

// Whatever is not POST reads as GET, in requests and registered families alike, so a HEAD request
// can match a GET family.
QByteArray methodName(QHttpServerRequest::Method method)
{
    return method == QHttpServerRequest::Method::Post ? QByteArray("POST") : QByteArray("GET");
}

LocalRequest copyOf(const QHttpServerRequest& request)
{
    LocalRequest copy;
    copy.method = methodName(request.method());
    copy.path = request.url().path();
    // The path above is decoded, but the query stays percent-encoded so that an escaped "&" inside
    // a value is not taken for a separator.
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
    _server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        _serveMatching(copyOf(request), std::move(responder));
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

void HttpSide::routeMatching(const QString& pattern, QHttpServerRequest::Method method, Handler handler)
{
    // Anchoring makes the pattern cover the whole path: "/a/\d+" takes "/a/12" but not "/a/12/b".
    _families.push_back(
        {QRegularExpression(QRegularExpression::anchoredPattern(pattern)), methodName(method), std::move(handler)});
}

void HttpSide::_serveMatching(const LocalRequest& request, QHttpServerResponder&& responder)
{
    // The first match in order of registration wins, so a narrow pattern must be registered before
    // a broader one.
    for (const Family& family : _families)
        if (family.method == request.method && family.path.match(request.path).hasMatch())
            return _serve(request, std::move(responder), family.handler);
    // An unmatched request never reaches _serve: it is not recorded and uses up no fault.
    write(responder, LocalAnswer::json(404, Json{{"error", "not found"}}));
}

quint16 HttpSide::listen(const QHostAddress& address, quint16 port)
{
    // With port 0 the system picks a free port, so the base URL is built from the bound one. On
    // failure 0 is returned and the base URL stays as it was.
    const quint16 bound = _server.listen(address, port);
    if (bound != 0)
        _baseUrl = QStringLiteral("http://%1:%2").arg(address.toString()).arg(bound);
    return bound;
}

// Counts only bytes already handed to a socket; an answer still delayed or held back does not show
// here.
bool HttpSide::writing() const
{
    // The server's connections are its listener's children.
    const QList<QTcpSocket*> sockets = _server.findChildren<QTcpSocket*>();
    return std::any_of(sockets.cbegin(), sockets.cend(), [](const QTcpSocket* s) { return s->bytesToWrite() > 0; });
}

void HttpSide::_serve(const LocalRequest& request, QHttpServerResponder&& responder, const Handler& handler)
{
    _faults.record(request);
    // A scripted answer replaces the handler, which then does not run, and leaves the expired
    // check untouched. Under the other faults the answer is still worked out at once, so the
    // handler's effects happen even if the client hears late or never.
    const std::optional<Fault> fault = _faults.take(request.path, request.method);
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
    // The responder can only be moved, so shared ownership lets the timer's callback or _held keep
    // it after this call returns.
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
