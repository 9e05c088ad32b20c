// The game link's dispatcher under a stream of "update" messages from a local socket: a
// game server in its own thread sends 100,000 updates of a 19-line game (whole state,
// 120 moves in the archive), and the client reads each into a GameState on its signal.
// Two runs: paced (one message in flight) for the time from a frame's arrival to the
// state signal's delivery, and streamed (up to 256 in flight) for messages per second.
// With --without-archive the updates leave the archived moves out.

#include "game_update_frame.h"
#include "net/game/realtime_client.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUpdates = 100'000;

bool gBenchWithArchive = true;

QString updateFrame(int n)
{
    return benchUpdateFrame(n, gBenchWithArchive);
}

// The game server: answers the join, then sends updates 1 to kUpdates twice (paced, then
// streamed), never more than `window` beyond what the client has delivered.
class BenchServer : public QObject {
public:
    std::atomic<int> delivered{0};  // the last move number whose state the client received
    std::atomic<quint16> port{0};

    void start()
    {
        _server = new QWebSocketServer(u"bench"_s, QWebSocketServer::NonSecureMode, this);
        _server->listen(QHostAddress::LocalHost, 0);
        connect(_server, &QWebSocketServer::newConnection, this, [this] {
            _socket = _server->nextPendingConnection();
            connect(_socket, &QWebSocket::textMessageReceived, this, [this](const QString&) {
                _socket->sendTextMessage(
                    uR"({"type":"joined","server_epoch":1,"state":{"board":[],"move_no":0}})"_s);
                auto* pump = new QTimer(this);
                connect(pump, &QTimer::timeout, this, [this] { _pump(); });
                pump->start(0);
            });
        });
        port = _server->serverPort();
    }

    // In the server's thread: everything of the server goes, and the object returns to the
    // main thread to be destroyed there.
    void stop()
    {
        qDeleteAll(children());
        moveToThread(QCoreApplication::instance()->thread());
    }

private:
    void _pump()
    {
        const int window = _round == 0 ? 1 : 256;
        while (_round < 2 && _sent - (delivered.load() - _round * kUpdates) < window && _sent < kUpdates) {
            ++_sent;
            _socket->sendTextMessage(updateFrame(_round * kUpdates + _sent));
        }
        if (_sent == kUpdates && delivered.load() == (_round + 1) * kUpdates) {
            ++_round;
            _sent = 0;
        }
    }

    QWebSocketServer* _server = nullptr;
    QWebSocket* _socket = nullptr;
    int _round = 0;
    int _sent = 0;
};

double median(std::vector<qint64> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return double(values[values.size() / 2]);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gBenchWithArchive = !QCoreApplication::arguments().contains(u"--without-archive"_s);
    std::printf("update frame: %lld characters\n", qlonglong(updateFrame(1).size()));
    {
        // The whole-tree reading alone, without the socket: the JSON parse, then the parse
        // with the state record read from the tree (bench_game_reading compares the
        // dispatcher's one-pass reading with it).
        const QByteArray frame = updateFrame(1).toUtf8();
        constexpr int kRuns = 20'000;
        QElapsedTimer t;
        t.start();
        std::size_t sink = 0;
        for (int i = 0; i < kRuns; ++i)
            sink += kvjson::parse(QByteArrayView(frame)).size();
        const double parseUs = double(t.nsecsElapsed()) / kRuns / 1000;
        t.restart();
        for (int i = 0; i < kRuns; ++i) {
            Json message = kvjson::parse(QByteArrayView(frame));
            sink += std::size_t(GameState::fromJson(std::move(message["state"]))->board.size());
        }
        const double readUs = double(t.nsecsElapsed()) / kRuns / 1000;
        std::printf("JSON parse alone:         %.1f µs a message\n", parseUs);
        std::printf("parse and GameState:      %.1f µs a message (%zu)\n", readUs, sink);
    }

    QThread serverThread;
    BenchServer server;
    server.moveToThread(&serverThread);
    serverThread.start();
    QMetaObject::invokeMethod(&server, [&server] { server.start(); }, Qt::BlockingQueuedConnection);

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> arrivedNs(size_t(2 * kUpdates + 1), 0);
    std::vector<qint64> latencyNs;
    latencyNs.reserve(kUpdates);
    qint64 streamStartNs = 0;
    qint64 streamEndNs = 0;
    int frames = 0;

    RealtimeClient client(u"ws://127.0.0.1:%1/game"_s.arg(server.port.load()));
    QObject listener;
    QObject::connect(
        &client, &RealtimeClient::states, &listener,
        [&](const GameState& state) {
            const int n = state.moveNo;
            if (n <= 0)
                return;
            const qint64 now = clock.nsecsElapsed();
            if (n <= kUpdates)
                latencyNs.push_back(now - arrivedNs[size_t(n)]);
            if (n == 2 * kUpdates) {
                streamEndNs = now;
                app.quit();
            }
            server.delivered.store(n);
        },
        Qt::QueuedConnection);
    client.connect(u"1"_s, 1, u"bench"_s, u"token"_s);
    // The arrival of each frame, taken as its socket reports it, before the client reads it.
    for (QWebSocket* socket : client.findChildren<QWebSocket*>())
        QObject::connect(socket, &QWebSocket::textFrameReceived, &listener, [&](const QString&, bool) {
            const qint64 now = clock.nsecsElapsed();
            if (frames == kUpdates + 1)
                streamStartNs = now;
            if (frames < int(arrivedNs.size()))
                arrivedNs[size_t(frames)] = now;
            ++frames;
        });

    app.exec();
    QMetaObject::invokeMethod(&server, [&server] { server.stop(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    const double seconds = double(streamEndNs - streamStartNs) / 1e9;
    std::printf("paced, one in flight:     median %.1f µs from frame to state signal (%zu updates)\n",
                median(latencyNs) / 1000.0, latencyNs.size());
    std::printf("streamed, 256 in flight:  %.0f messages/s (%d updates in %.2f s)\n", kUpdates / seconds, kUpdates,
                seconds);
    return 0;
}
