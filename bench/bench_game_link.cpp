// The game link under a stream of "update" messages from a local socket, for games of 120,
// 300 and 3,000 moves: a game server in a thread of its own sends each update of a game in
// progress (the whole state with the archived moves so far, one move more each time), and
// the client reads each into a GameState on its signal. Two runs a game: paced (one
// message in flight) for the time from a frame's arrival to the state signal's delivery,
// and streamed (up to 256 in flight) for messages per second. The server sleeps between
// its sends (it sends when the client has taken some), and the figure against the goal is
// the processor time of the client's thread, so a server sharing the core does not count.
// With --without-archive the updates leave the archived moves out; numbers given as
// arguments choose the games' lengths.

#include "game_update_frame.h"
#include "net/game/realtime_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLinkUpdates = 30'000;  // a run's updates
constexpr int kLinkStreamWindow = 256;
constexpr int kLinkStreamNudge = 32;  // the client wakes the server every this many states
constexpr double kLinkGoalPerSecond = 50'000;

qint64 linkThreadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The processor time of the calling thread spent in the system (socket reads, wake-ups).
qint64 linkSystemNs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_stime.tv_sec) * 1'000'000'000 + qint64(usage.ru_stime.tv_usec) * 1000;
}

// The game server of one game: answers the join, then sends the updates of a run, never
// more than the window beyond what the client has taken.
class LinkBenchServer : public QObject {
public:
    explicit LinkBenchServer(const BenchGameUpdates& updates) : _updates(updates) {}

    std::atomic<int> taken{0};  // the updates the client has taken in this run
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
            });
        });
        port = _server->serverPort();
    }

    // A run of updates from `first` on, `window` in flight.
    void run(int first, int window)
    {
        _first = first;
        _window = window;
        _sent = 0;
        taken = 0;
        pump();
    }

    void pump()
    {
        while (_sent < kLinkUpdates && _sent - taken.load() < _window)
            _socket->sendTextMessage(_updates.frame(_first + _sent++));
    }

    // In the server's thread: everything of the server goes, and the object returns to the
    // main thread to be destroyed there.
    void stop()
    {
        qDeleteAll(children());
        moveToThread(QCoreApplication::instance()->thread());
    }

private:
    const BenchGameUpdates& _updates;
    QWebSocketServer* _server = nullptr;
    QWebSocket* _socket = nullptr;
    int _first = 1;
    int _window = 1;
    int _sent = 0;
};

double linkMedian(std::vector<qint64> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return double(values[values.size() / 2]);
}

struct LinkFigures {
    double latencyUs = 0;     // paced: frame to state signal, median
    double cpuUsEach = 0;     // streamed: processor time of the client's thread a message
    double systemUsEach = 0;  // the part of it in the system
    double wallPerSecond = 0;  // streamed: messages a second of elapsed time
};

LinkFigures runGame(QCoreApplication& app, int moves, bool withArchive)
{
    const BenchGameUpdates updates(moves, 100, withArchive);
    QThread serverThread;
    LinkBenchServer server(updates);
    server.moveToThread(&serverThread);
    serverThread.start();
    QMetaObject::invokeMethod(&server, [&server] { server.start(); }, Qt::BlockingQueuedConnection);

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> arrivedNs(std::size_t(kLinkUpdates + 1), 0);
    std::vector<qint64> latencyNs;
    latencyNs.reserve(kLinkUpdates);
    int round = -1;  // -1 joining, 0 paced, 1 streamed
    int frames = 0;  // of the present round
    qint64 streamStartNs = 0;
    qint64 streamCpuStart = 0;
    qint64 streamSystemStart = 0;
    LinkFigures figures;

    auto client = std::make_unique<RealtimeClient>(u"ws://127.0.0.1:%1/game"_s.arg(server.port.load()));
    QObject listener;
    const auto startRound = [&](int next) {
        round = next;
        frames = 0;
        const int first = 1 + next * kLinkUpdates;
        const int window = next == 0 ? 1 : kLinkStreamWindow;
        if (next == 1) {
            streamStartNs = clock.nsecsElapsed();
            streamCpuStart = linkThreadNs();
            streamSystemStart = linkSystemNs();
        }
        QMetaObject::invokeMethod(&server, [&server, first, window] { server.run(first, window); });
    };
    QObject::connect(
        client.get(), &RealtimeClient::states, &listener,
        [&](const GameState& state) {
            if (round < 0) {
                startRound(0);
                return;
            }
            const int n = state.moveNo - round * kLinkUpdates;
            if (round == 0)
                latencyNs.push_back(clock.nsecsElapsed() - arrivedNs[std::size_t(n)]);
            server.taken.store(n);
            if (n == kLinkUpdates) {
                if (round == 0) {
                    startRound(1);
                } else {
                    figures.cpuUsEach = double(linkThreadNs() - streamCpuStart) / kLinkUpdates / 1000;
                    figures.systemUsEach = double(linkSystemNs() - streamSystemStart) / kLinkUpdates / 1000;
                    figures.wallPerSecond = kLinkUpdates / (double(clock.nsecsElapsed() - streamStartNs) / 1e9);
                    app.quit();
                }
            } else if (round == 0 || n % kLinkStreamNudge == 0) {
                QMetaObject::invokeMethod(&server, [&server] { server.pump(); });
            }
        },
        Qt::QueuedConnection);
    client->connect(u"1"_s, 1, u"bench"_s, u"token"_s);
    // The arrival of each frame, taken as its socket reports it, before the client reads it.
    for (QWebSocket* socket : client->findChildren<QWebSocket*>())
        QObject::connect(socket, &QWebSocket::textFrameReceived, &listener, [&](const QString&, bool) {
            if (round == 0 && frames < kLinkUpdates)
                arrivedNs[std::size_t(++frames)] = clock.nsecsElapsed();
        });

    app.exec();
    client.reset();
    QMetaObject::invokeMethod(&server, [&server] { server.stop(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    figures.latencyUs = linkMedian(latencyNs) / 1000.0;
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool withArchive = !args.removeAll(u"--without-archive"_s);
    // Numbers given choose the games' lengths.
    std::vector<int> games;
    for (const QString& arg : args)
        games.push_back(arg.toInt());
    if (games.empty())
        games = {120, 300, 3000};
    std::printf("game link, %d updates a run, %s the archived moves; goal: %.0f updates/s of the client's "
                "processor time, the same at every length\n",
                kLinkUpdates, withArchive ? "with" : "without", kLinkGoalPerSecond);
    std::printf("%8s %9s | %14s | %16s %10s %14s | %12s\n", "moves", "bytes", "frame→state µs", "client µs/update",
                "of it sys", "client upd/s", "elapsed/s");
    for (const int moves : games) {
        const LinkFigures f = runGame(app, moves, withArchive);
        std::printf("%8d %9lld | %14.1f | %16.2f %10.2f %14.0f | %12.0f\n", moves,
                    qlonglong(BenchGameUpdates(moves, 1, withArchive).frame(1).toUtf8().size()), f.latencyUs,
                    f.cpuUsEach, f.systemUsEach, 1e6 / f.cpuUsEach, f.wallPerSecond);
    }
    return 0;
}
