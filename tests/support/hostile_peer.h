#pragma once

#include "support/yardstick.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <functional>
#include <memory>

// `head`, then `item` repeated `count` times, comma-separated, then `tail`: a message
// whose list holds as many elements as a case needs.
inline QByteArray listMessage(const QByteArray& head, const QByteArray& item, qsizetype count, const QByteArray& tail)
{
    QByteArray text = head;
    text.reserve(head.size() + count * (item.size() + 1) + tail.size());
    for (qsizetype n = count; n > 0; --n)
        text.append(item).append(n > 1 ? "," : "");
    return text + tail;
}

// The same with as many elements as fit in `bytes`.
inline QByteArray floodMessage(const QByteArray& head, const QByteArray& item, const QByteArray& tail, qsizetype bytes)
{
    return listMessage(head, item, (bytes - head.size() - tail.size()) / (item.size() + 1), tail);
}

// The same message under a type that no client reads (the type's letters turned to
// dashes): a plain message of its size and shape, whose reading is a hostile message's
// yardstick.
inline QByteArray unreadTwin(QByteArray message)
{
    const qsizetype at = message.indexOf("\"type\":\"");
    if (at >= 0)
        for (qsizetype i = at + 8; i < message.size() && message.at(i) != '"'; ++i)
            message[i] = '-';
    return message;
}

// What a case costs the client: the growth of the process's resident memory over its
// level when the probe starts (the peak, as the kernel counts it) and the longest turn of
// the event loop (`LongestTurn`), which is judged against a yardstick of the same run.
class LoopCost {
public:
    LoopCost()
    {
        std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        if (clear) {
            std::fputs("5", clear);  // resets the peak to the present level
            std::fclose(clear);
        }
        _baseKb = statusKb("VmRSS:");
        _turns.restart();
    }

    double residentGrowthMb() const { return double(statusKb("VmHWM:") - _baseKb) / 1024; }
    double longestTurnMs() const { return _turns.longestMs(); }
    QByteArray figures() const
    {
        const double growth = residentGrowthMb();
        return (growth < 0 ? "" : "+") + QByteArray::number(growth, 'f', 1) + " MB, longest turn "
            + QByteArray::number(longestTurnMs(), 'f', 1) + " ms";
    }

    // The most a hostile message may make the process grow by. Under the address sanitizer
    // freed memory waits in a quarantine of hundreds of megabytes, so there growth measures
    // the traffic rather than what is held, and is only reported.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr double kGrowthLimitMb = std::numeric_limits<double>::infinity();
#else
    static constexpr double kGrowthLimitMb = 50;
#endif
    // Whether the process grew within the bound; the figures go to the test's log. The
    // longest turn is judged against a yardstick of the same run (support/yardstick.h).
    bool grewWithinLimit() const
    {
        qInfo("%s: %s", QTest::currentDataTag(), figures().constData());
        return residentGrowthMb() <= kGrowthLimitMb;
    }

private:
    static qint64 statusKb(const char* field)
    {
        std::FILE* status = std::fopen("/proc/self/status", "r");
        if (!status)
            return 0;
        char line[256];
        qint64 kb = 0;
        while (std::fgets(line, sizeof line, status))
            if (QByteArray(line).startsWith(field))
                kb = QByteArray(line).mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
        std::fclose(status);
        return kb;
    }

    qint64 _baseKb = 0;
    LongestTurn _turns;
};

// A hostile WebSocket server on the loopback, on a thread of its own, so that building
// and writing what it sends costs the client's thread and memory nothing: it writes a
// prepared message as one text frame only as fast as the client reads it. It can also
// accept connections and never finish the opening handshake. Each text the client sends
// is recorded and handed to `answer` (on the peer's thread), whose replies go back; an
// empty reply ends the connection once what went before it is written.
class HostileWsPeer {
public:
    enum class Handshake { complete, never };
    using Answer = std::function<QList<QByteArray>(const QString& text)>;

    explicit HostileWsPeer(Answer answer = {}, Handshake handshake = Handshake::complete)
        : _answer(std::move(answer)), _handshake(handshake)
    {
        _thread.start();
        _context.moveToThread(&_thread);
        QMetaObject::invokeMethod(
            &_context,
            [this] {
                _server = new QTcpServer(&_context);
                QObject::connect(_server, &QTcpServer::newConnection, &_context, [this] {
                    while (QTcpSocket* socket = _server->nextPendingConnection())
                        serve(socket);
                });
                if (_server->listen(QHostAddress::LocalHost, 0))
                    _port = _server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~HostileWsPeer()
    {
        QMetaObject::invokeMethod(
            &_context,
            [this] {
                for (const auto& c : _connections)
                    if (c->socket)
                        c->socket->abort();
                delete _server;
            },
            Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    HostileWsPeer(const HostileWsPeer&) = delete;
    HostileWsPeer& operator=(const HostileWsPeer&) = delete;

    bool listening() const { return _port != 0; }
    QString url(const QString& path) const { return QStringLiteral("ws://127.0.0.1:%1%2").arg(_port).arg(path); }
    int accepted() const { return _accepted; }
    QStringList received() const
    {
        QMutexLocker lock(&_mutex);
        return _received;
    }
    int receivedCount() const
    {
        QMutexLocker lock(&_mutex);
        return int(_received.size());
    }
    // Bytes of frames written for the client so far.
    qint64 sent() const { return _sent; }

    // One text frame holding `utf8` to the newest open connection.
    void send(const QByteArray& utf8)
    {
        QMetaObject::invokeMethod(&_context, [this, utf8] {
            if (!_connections.empty())
                queueText(*_connections.back(), utf8);
        });
    }
    // `count` text frames that `make` builds on the peer's thread, the i-th from i, to the
    // newest open connection, each built only once the client has read what went before: the
    // peer holds a frame or two at a time, and building them costs the client nothing.
    void stream(int count, std::function<QByteArray(int)> make)
    {
        QMetaObject::invokeMethod(&_context, [this, count, make = std::move(make)] {
            if (_connections.empty())
                return;
            Connection& c = *_connections.back();
            c.make = make;
            c.made = 0;
            c.toMake = count;
            pump(c);
        });
    }
    // Ends the newest connection as a server that leaves does: a close frame with `code`,
    // then the connection's end once what went before it is written.
    void closeWith(quint16 code)
    {
        QMetaObject::invokeMethod(&_context, [this, code] {
            if (_connections.empty() || !_connections.back()->socket)
                return;
            Connection& c = *_connections.back();
            c.out.append(QByteArray("\x88\x02", 2) + char(code >> 8) + char(code & 0xFF));
            c.closing = true;
            pump(c);
        });
    }
    // One text frame for each of `texts`, in order, handed over at once: a burst whose
    // making costs the client's thread nothing.
    void send(const QList<QByteArray>& texts)
    {
        QMetaObject::invokeMethod(&_context, [this, texts] {
            if (!_connections.empty())
                for (const QByteArray& utf8 : texts)
                    queueText(*_connections.back(), utf8);
        });
    }
    // Cuts the newest connection without a closing handshake.
    void drop()
    {
        QMetaObject::invokeMethod(&_context, [this] {
            if (!_connections.empty() && _connections.back()->socket)
                _connections.back()->socket->abort();
        });
    }

    // The head of the one frame of a text message of `n` bytes.
    static QByteArray frameHead(quint64 n)
    {
        QByteArray head(1, char(0x81));
        if (n < 126) {
            head.append(char(n));
        } else if (n < 65536) {
            head.append(char(126));
            for (int shift = 8; shift >= 0; shift -= 8)
                head.append(char((n >> shift) & 0xFF));
        } else {
            head.append(char(127));
            for (int shift = 56; shift >= 0; shift -= 8)
                head.append(char((n >> shift) & 0xFF));
        }
        return head;
    }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        bool open = false;
        QByteArray in;
        QByteArray message;  // a fragmented text so far
        QList<QByteArray> out;
        qsizetype outAt = 0;  // written of out.first()
        bool closing = false;  // the connection ends once `out` is written
        std::function<QByteArray(int)> make;  // frames streamed as the client reads
        int made = 0;
        int toMake = 0;
    };

    void serve(QTcpSocket* socket)
    {
        ++_accepted;
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        _connections.push_back(c);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] {
            c->in += c->socket->readAll();
            if (!c->open)
                handshake(*c);
            if (c->open)
                readFrames(*c);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, c] { pump(*c); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void handshake(Connection& c)
    {
        const qsizetype end = c.in.indexOf("\r\n\r\n");
        if (end < 0 || _handshake == Handshake::never)
            return;
        QByteArray key;
        for (const QByteArray& line : c.in.left(end).split('\n'))
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(18).trimmed();
        c.in.remove(0, end + 4);
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
        c.socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: "
                        + accept + "\r\n\r\n");
        c.open = true;
    }

    // The client's frames are masked; only short ones come from it.
    void readFrames(Connection& c)
    {
        for (;;) {
            if (c.in.size() < 2)
                return;
            const auto b = [&](qsizetype i) { return quint8(c.in[i]); };
            const bool fin = b(0) & 0x80;
            const int opcode = b(0) & 0x0F;
            quint64 length = b(1) & 0x7F;
            qsizetype at = 2;
            if (length == 126 || length == 127) {
                const int bytes = length == 126 ? 2 : 8;
                if (c.in.size() < at + bytes)
                    return;
                length = 0;
                for (int i = 0; i < bytes; ++i)
                    length = (length << 8) | b(at + i);
                at += bytes;
            }
            if (quint64(c.in.size()) < quint64(at) + 4 + length)
                return;
            const QByteArray mask = c.in.mid(at, 4);
            QByteArray payload = c.in.mid(at + 4, qsizetype(length));
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ mask[i % 4]);
            c.in.remove(0, at + 4 + qsizetype(length));
            if (opcode == 8) {
                c.socket->disconnectFromHost();
                return;
            }
            if (opcode != 0 && opcode != 1)
                continue;
            c.message += payload;
            if (fin)
                take(c, QString::fromUtf8(std::exchange(c.message, {})));
        }
    }

    void take(Connection& c, const QString& text)
    {
        {
            QMutexLocker lock(&_mutex);
            _received.append(text);
        }
        if (!_answer)
            return;
        for (const QByteArray& reply : _answer(text)) {
            if (reply.isEmpty()) {
                c.socket->disconnectFromHost();
                return;
            }
            queueText(c, reply);
        }
    }

    // The payload goes out as it is, never copied whole.
    void queueText(Connection& c, const QByteArray& utf8)
    {
        c.out.append(frameHead(quint64(utf8.size())));
        c.out.append(utf8);
        pump(c);
    }

    // Keeps a little queued for the client, so a long message goes out as fast as it is
    // read and the peer never holds a second copy of it.
    void pump(Connection& c)
    {
        constexpr qsizetype chunk = 64 * 1024;
        while (c.socket && c.socket->bytesToWrite() < 4 * chunk) {
            if (c.out.isEmpty() && c.made < c.toMake) {
                const QByteArray frame = c.make(c.made++);
                c.out.append(frameHead(quint64(frame.size())));
                c.out.append(frame);
            }
            if (c.out.isEmpty())
                break;
            const QByteArray& head = c.out.first();
            const qsizetype n = std::min(chunk, head.size() - c.outAt);
            c.socket->write(head.constData() + c.outAt, n);
            _sent += n;
            c.outAt += n;
            if (c.outAt == head.size()) {
                c.out.removeFirst();
                c.outAt = 0;
            }
        }
        if (c.socket && c.closing && c.out.isEmpty() && c.made >= c.toMake)
            c.socket->disconnectFromHost();
    }

    Answer _answer;
    const Handshake _handshake;
    QThread _thread;
    QObject _context;
    QTcpServer* _server = nullptr;
    std::vector<std::shared_ptr<Connection>> _connections;
    std::atomic<quint16> _port = 0;
    std::atomic<int> _accepted = 0;
    std::atomic<qint64> _sent = 0;
    mutable QMutex _mutex;
    QStringList _received;
};
