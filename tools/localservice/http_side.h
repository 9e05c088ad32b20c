#pragma once

#include "localservice/fault_script.h"
#include "localservice/local_exchange.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QHttpServerResponder;

// One HTTP server of the service (the general API, the correspondence API). A small layer
// over QtHttpServer, a preview in Qt 6.4: the request is copied before the handler
// returns, late answers hold the responder and write only while its socket lives, and no
// route returns a future. Every request is recorded in the fault script and may be
// delayed, held or answered otherwise as the script says.
class HttpSide : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<LocalAnswer(const LocalRequest&)>;

    // `expiredAnswer` is this side's answer to a request with a token the script expired.
    HttpSide(FaultScript& faults, LocalAnswer expiredAnswer, QObject* parent = nullptr);
    ~HttpSide() override;

    void route(const QString& path, QHttpServerRequest::Method method, Handler handler);
    // A route for a family of paths, such as those that carry a game id: the pattern (a
    // regular expression) must match the whole path. Paths with a route of their own
    // never reach it.
    void routeMatching(const QString& pattern, QHttpServerRequest::Method method, Handler handler);
    // The port listened on, 0 when listening failed.
    quint16 listen(const QHostAddress& address, quint16 port);
    // "http://host:port", without a trailing slash.
    QString baseUrl() const { return _baseUrl; }
    // Whether an answer is still being handed to the system: one of megabytes goes over
    // several turns of the thread, as fast as the other end reads it.
    bool writing() const;

private:
    void _serve(const LocalRequest& request, QHttpServerResponder&& responder, const Handler& handler);
    void _serveMatching(const LocalRequest& request, QHttpServerResponder&& responder);

    struct Family {
        QRegularExpression path;
        QByteArray method;
        Handler handler;
    };

    FaultScript& _faults;
    LocalAnswer _expiredAnswer;
    QHttpServer _server;
    QString _baseUrl;
    std::vector<Family> _families;
    std::vector<std::shared_ptr<QHttpServerResponder>> _held;  // never answered, kept till the end
};
