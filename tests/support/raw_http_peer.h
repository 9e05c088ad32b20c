#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

// A bare HTTP/1.1 server for hostile-server tests: it answers each request with exactly
// the head a test gives (any status, any header, a redirect anywhere) and a body that may
// be far larger than anything it holds, written only as fast as the client reads it. It
// records what reached it and how much of each body went out.
class RawHttpPeer {
public:
    struct Answer {
        QByteArray head;    // status line and header lines, without the closing blank line
        QByteArray body;    // sent as it is
        qint64 filler = 0;  // then this many bytes of 'x'
        bool close = false; // close the connection after the body (a body without length)
        // Body and filler go out as chunks (the head names the coding); with `close`, the
        // connection closes before the last chunk, cutting the body short.
        bool chunked = false;
        int bodyAfterMs = 0;  // the body starts this long after the head (real time, on the peer's thread)

        static Answer json(int status, const QByteArray& body)
        {
            return {"HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                        "Content-Length: " + QByteArray::number(body.size()),
                    body};
        }
        static Answer redirect(int status, const QByteArray& location)
        {
            return {"HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + location
                        + "\r\nContent-Length: 0",
                    {}};
        }
    };
    // The request as received: head (request line and headers) and body.
    struct Request {
        QByteArray head;
        QByteArray body;
        QByteArray line() const { return head.left(head.indexOf("\r\n")); }
    };
    using Responder = std::function<Answer(const Request&)>;

    explicit RawHttpPeer(Responder responder) : _responder(std::move(responder))
    {
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection())
                serve(socket);
        });
    }

    bool listen(const QHostAddress& address) { return _server.listen(address, 0); }
    // "http://host:port", without a trailing slash.
    QByteArray base() const
    {
        return "http://" + _server.serverAddress().toString().toLatin1() + ':'
            + QByteArray::number(_server.serverPort());
    }

    const QList<Request>& requests() const { return _requests; }
    // Body bytes handed to the system for the client, over all answers.
    qint64 bodyBytesSent() const { return _sent; }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        QByteArray body;  // still to go, from bodyAt
        qsizetype bodyAt = 0;
        qint64 fillerLeft = 0;
        bool closeWhenDone = false;
        bool chunked = false;
        bool held = false;  // the body waits for its moment
        std::weak_ptr<Connection> self;
        bool sending() const { return bodyAt < body.size() || fillerLeft > 0; }
    };

    void serve(QTcpSocket* socket)
    {
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        c->self = c;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] {
            c->buffer += c->socket->readAll();
            takeRequests(*c);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, c] { pump(*c); });
        // The socket also signals from inside its own destructor, where it is no longer a
        // QTcpSocket: reach it as the QObject it still is.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void takeRequests(Connection& c)
    {
        for (;;) {
            const qsizetype end = c.buffer.indexOf("\r\n\r\n");
            if (end < 0 || c.sending())
                return;
            const QByteArray head = c.buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n')) {
                const QByteArray l = line.trimmed();
                if (l.toLower().startsWith("content-length:"))
                    length = l.mid(15).trimmed().toLongLong();
            }
            if (c.buffer.size() < end + 4 + length)
                return;
            Request request{head, c.buffer.mid(end + 4, length)};
            c.buffer.remove(0, end + 4 + length);
            _requests.append(request);
            const Answer answer = _responder(request);
            c.socket->write(answer.head + "\r\n\r\n");
            c.body = answer.body;
            c.bodyAt = 0;
            c.fillerLeft = answer.filler;
            c.closeWhenDone = answer.close;
            c.chunked = answer.chunked;
            c.held = answer.bodyAfterMs > 0;
            if (c.held) {
                QTimer::singleShot(answer.bodyAfterMs, c.socket.data(), [this, self = c.self] {
                    if (const std::shared_ptr<Connection> held = self.lock()) {
                        held->held = false;
                        pump(*held);
                    }
                });
            }
            pump(c);
        }
    }

    // Keeps a little queued for the client, so the body goes out as fast as it is read and
    // is never copied whole.
    void pump(Connection& c)
    {
        static const QByteArray chunk(64 * 1024, 'x');
        if (c.held)
            return;
        while (c.socket && c.sending() && c.socket->bytesToWrite() < 4 * chunk.size()) {
            if (c.bodyAt < c.body.size()) {
                const qsizetype n = qMin<qsizetype>(c.body.size() - c.bodyAt, chunk.size());
                writeBody(c, c.body.constData() + c.bodyAt, n);
                c.bodyAt += n;
                _sent += n;
                continue;
            }
            const qint64 n = qMin<qint64>(c.fillerLeft, chunk.size());
            writeBody(c, chunk.constData(), n);
            c.fillerLeft -= n;
            _sent += n;
        }
        if (c.socket && c.chunked && !c.sending()) {
            if (!c.closeWhenDone)
                c.socket->write("0\r\n\r\n");
            c.chunked = false;
        }
        if (c.socket && !c.sending() && c.closeWhenDone && c.socket->bytesToWrite() == 0)
            c.socket->disconnectFromHost();
        else if (c.socket && !c.sending() && !c.buffer.isEmpty())
            takeRequests(c);
    }

    static void writeBody(Connection& c, const char* data, qint64 n)
    {
        if (c.chunked)
            c.socket->write(QByteArray::number(n, 16) + "\r\n");
        c.socket->write(data, n);
        if (c.chunked)
            c.socket->write("\r\n");
    }

    Responder _responder;
    QTcpServer _server;
    QList<Request> _requests;
    qint64 _sent = 0;
};

#include <QThread>
#include <QMetaObject>

// A RawHttpPeer on a thread of its own: it writes as fast as the loopback takes the
// bytes, whatever the client's thread is doing.
class ThreadedHttpPeer {
public:
    explicit ThreadedHttpPeer(RawHttpPeer::Responder responder)
    {
        _thread.start();
        _context.moveToThread(&_thread);
        QMetaObject::invokeMethod(
            &_context,
            [this, responder] {
                _peer = std::make_unique<RawHttpPeer>(responder);
                if (_peer->listen(QHostAddress::LocalHost))
                    _base = _peer->base();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ThreadedHttpPeer()
    {
        QMetaObject::invokeMethod(&_context, [this] { _peer.reset(); }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    bool listening() const { return !_base.isEmpty(); }
    QByteArray base() const { return _base; }
    qint64 bodyBytesSent()
    {
        qint64 sent = 0;
        QMetaObject::invokeMethod(&_context, [this, &sent] { sent = _peer->bodyBytesSent(); },
                                  Qt::BlockingQueuedConnection);
        return sent;
    }

private:
    QThread _thread;
    QObject _context;
    std::unique_ptr<RawHttpPeer> _peer;
    QByteArray _base;
};
