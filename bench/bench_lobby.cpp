// Time from a server's roster (followed by a games list) leaving a WebSocket on the loopback
// to the roster, then the games, reaching a listener of the lobby link, for rosters of
// 500, 5,000 and 20,000 members and games lists of 200 and 2,000. The server sends from a
// thread of its own; prints medians and 90th percentiles of elapsed time, and the median
// processor time of the client's thread, which the server's work does not inflate.

#include "bench_time.h"
#include "net/lobby/lobby_client.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

const char* const kFamily[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤"};
const char* const kGiven[] = {"太郎", "花子", "一郎", "美咲", "健", "さくら", "翔太", "陽菜", "大輔", "結衣"};

// The bound 10 is the length of both arrays; shortening either without changing it would read past
// the end.
std::string memberName(QRandomGenerator& random)
{
    return std::string(kFamily[random.bounded(10)]) + kGiven[random.bounded(10)];
}

// Draws from the caller's generator, so a given seed and member count give the same frame again.
QString roster(QRandomGenerator& random, int members)
{
    Json players = Json::array();
    for (int i = 0; i < members; ++i) {
        Json p = Json::object();
        p["uid"] = "u" + std::to_string(1000 + i);
        p["name"] = memberName(random);
        // The test for 7 comes first: member 35 is "in_game" here, though its seeking field below
        // is still true.
        p["status"] = i % 7 == 0 ? "in_game" : i % 5 == 0 ? "seeking" : "online";
        p["klass"] = random.bounded(40);
        p["rank_label"] = random.bounded(2) ? "初段" : "5級";
        p["state"] = "";
        p["cond"] = random.bounded(2) ? "fit" : "unfit";
        p["member"] = "正会員";
        p["region"] = "東京都";
        p["seeking"] = i % 5 == 0;
        p["can_chat"] = true;
        p["pro"] = false;
        players.push_back(p);
    }
    Json counts = Json::object();
    for (int room = 0; room < 11; ++room)
        counts[std::to_string(room)] = random.bounded(300);
    Json list = Json::object();
    list["type"] = "list";
    list["players"] = players;
    list["self_stats"] = Json{{"win", 12}, {"lose", 8}, {"jigo", 0}, {"total_win", 340}, {"total_lose", 290}};
    list["room_counts"] = counts;
    list["room_message_title"] = "お知らせ";
    list["room_message"] = Json::array({"本日は名人戦の中継があります。", "対局の前にご挨拶をしましょう。"});
    list["my_seek_rooms"] = Json::array();
    return kvjson::toQString(kvjson::dump(list));
}

// Continues the random sequence where roster left it, so the names and numbers here also depend on
// the roster's size.
QString games(QRandomGenerator& random, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json g = Json::object();
        g["game"] = 50000 + i;
        g["black"] = memberName(random);
        g["white"] = memberName(random);
        g["size"] = 19;
        g["observers"] = random.bounded(30);
        g["black_rank"] = "初段";
        g["white_rank"] = "二段";
        g["handicap"] = 0;
        g["komi"] = 6.5;
        g["time_method"] = "mochi";
        g["moves"] = random.bounded(300);
        g["kentou"] = 0;
        g["event_title"] = "";
        list.push_back(g);
    }
    Json message = Json::object();
    message["type"] = "games";
    message["games"] = list;
    return kvjson::toQString(kvjson::dump(message));
}

// Sorts its own copy and takes a value without interpolating, the index rounded down: for 30
// values and p = 0.9, 26.1 becomes index 26, the 27th smallest. Needs at least one value, since
// size() - 1 wraps round on an empty vector.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

// The lobby server, in a thread of its own: sends the two frames when told.
class LobbyLinkPeer : public QObject {
public:
    // Written in the server's thread and read in the client's, hence atomic.
    std::atomic<quint16> port{0};
    std::atomic<bool> connected{false};

    // Must run in the thread the object was moved to, so that the server and its sockets belong to
    // that thread's event loop.
    void start()
    {
        _server = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this);
        // Port 0 lets the system choose a free one, which is read back below.
        _server->listen(QHostAddress::LocalHost, 0);
        connect(_server, &QWebSocketServer::newConnection, this, [this] {
            _peer = _server->nextPendingConnection();
            // One frame a message: Qt's reader refuses a character split between frames.
            _peer->setOutgoingFrameSize(_peer->maxOutgoingFrameSize());
            // Set last, so whoever sees it true can count on _peer being ready for send.
            connected = true;
        });
        port = _server->serverPort();
    }
    void send(const QString& a, const QString& b)
    {
        _peer->sendTextMessage(a);
        _peer->sendTextMessage(b);
    }
    // Runs in the server's thread while its event loop still turns. Deleting the server takes its
    // socket along, so send must not be called afterwards. Only an object's current thread may
    // move it elsewhere, so it hands itself back here, to be destroyed with runRow's locals in the
    // main thread.
    void stop()
    {
        qDeleteAll(children());
        moveToThread(QCoreApplication::instance()->thread());
    }

private:
    QWebSocketServer* _server = nullptr;
    QWebSocket* _peer = nullptr;
};

// The games figures count from the roster's arrival, not from the sending. The byte counts are the
// UTF-8 texts without the WebSocket framing.
struct LinkRow {
    double rosterMs, rosterP90, rosterCpuMs, gamesMs, gamesCpuMs;
    qsizetype rosterBytes, gamesBytes;
};

LinkRow runRow(int members, int gameCount, int rounds)
{
    QRandomGenerator random(20261028);
    const QString rosterText = roster(random, members);
    const QString gamesText = games(random, gameCount);

    QThread thread;
    LobbyLinkPeer peer;
    peer.moveToThread(&thread);
    thread.start();
    // Blocks until the server listens, because the URL below needs its port.
    QMetaObject::invokeMethod(&peer, [&peer] { peer.start(); }, Qt::BlockingQueuedConnection);

    LobbyClient client(QStringLiteral("ws://127.0.0.1:%1/lobby").arg(peer.port.load()));
    QElapsedTimer clock;
    // A time of -1 means not yet arrived; the listeners fill these in and the round's loop waits
    // on them.
    qint64 rosterNs = -1, gamesNs = -1, rosterCpu = 0, gamesCpu = 0;
    qsizetype seen = 0;
    QObject listener;
    // The queued connection delivers through this thread's event loop, so the figures include that
    // hop.
    QObject::connect(
        &client, &LobbyClient::players, &listener,
        [&](const QList<LobbyPlayer>& players) {
            rosterNs = clock.nsecsElapsed();
            rosterCpu = benchThreadNs();
            seen = players.size();
        },
        Qt::QueuedConnection);
    QObject::connect(
        &client, &LobbyClient::games, &listener,
        [&](const QList<OngoingGame>&) {
            gamesNs = clock.nsecsElapsed();
            gamesCpu = benchThreadNs();
        },
        Qt::QueuedConnection);

    client.connectWithToken(QStringLiteral("bench"), 0, 0);
    // Polls in short turns, because the flag is set in another thread and setting it does not wake
    // this loop.
    while (!peer.connected.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::vector<double> rosterMs, gamesMs, rosterCpuMs, gamesCpuMs;
    for (int round = 0; round < rounds; ++round) {
        rosterNs = gamesNs = -1;
        clock.start();
        const qint64 cpu = benchThreadNs();
        // Queued to the server's thread, so it returns at once. The texts are captured by
        // reference and must stay alive until sent, which the wait below ensures.
        QMetaObject::invokeMethod(&peer, [&peer, &rosterText, &gamesText] { peer.send(rosterText, gamesText); });
        // Waiting for both lists also keeps a late one from being counted in the next round.
        while (rosterNs < 0 || gamesNs < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        rosterMs.push_back(double(rosterNs) / 1e6);
        // If the roster arrives at 1.5 ms and the games at 2.1 ms, the round records 1.5 and 0.6.
        gamesMs.push_back(double(gamesNs - rosterNs) / 1e6);
        rosterCpuMs.push_back(double(rosterCpu - cpu) / 1e6);
        gamesCpuMs.push_back(double(gamesCpu - rosterCpu) / 1e6);
    }
    // The order matters: stop needs the thread's event loop, so it finishes before quit, and wait
    // lets the thread end before its QThread is destroyed.
    QMetaObject::invokeMethod(&peer, [&peer] { peer.stop(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    // Checks the last round's roster only; a mismatch is reported but the figures are still
    // returned.
    if (seen != members)
        std::fprintf(stderr, "bench_lobby: %lld of %d members read\n", qlonglong(seen), members);
    return {percentile(rosterMs, 0.5), percentile(rosterMs, 0.9), benchMedian(rosterCpuMs), benchMedian(gamesMs),
            benchMedian(gamesCpuMs), rosterText.toUtf8().size(), gamesText.toUtf8().size()};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    struct Row {
        int members, games, rounds;
    };
    // The growth figures at the end index these rows by position. Rows 0, 1 and 2 differ in
    // members at 200 games, rows 0 and 3 in games at 500 members, so each comparison changes one
    // size.
    const Row rows[] = {{500, 200, 1000}, {5'000, 200, 100}, {20'000, 200, 30}, {500, 2'000, 300}};
    std::printf("lobby link, frame sent to the records at a listener; ms (goal: roster of 500 under 2 ms)\n");
    std::printf("%8s %9s %6s %9s | %8s %8s %8s | %8s %8s\n", "members", "bytes", "games", "bytes", "roster", "p90",
                "cpu", "games", "cpu");
    // A number given as an argument runs only the rows of that many members.
    const int only = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    // Stays 0 without an argument or with one that is no number, and then all rows run; 500 runs
    // two rows.
    std::vector<LinkRow> got;
    for (const Row& row : rows) {
        if (only && row.members != only)
            continue;
        const LinkRow r = runRow(row.members, row.games, row.rounds);
        got.push_back(r);
        std::printf("%8d %9lld %6d %9lld | %8.3f %8.3f %8.3f | %8.3f %8.3f\n", row.members, qlonglong(r.rosterBytes),
                    row.games, qlonglong(r.gamesBytes), r.rosterMs, r.rosterP90, r.rosterCpuMs, r.gamesMs,
                    r.gamesCpuMs);
        std::fflush(stdout);
    }
    // The growth figures need all four results, which a filtered run does not have.
    if (only)
        return 0;
    std::printf("growth order (processor time): roster 500→5,000 %.2f, 5,000→20,000 %.2f; games 200→2,000 %.2f\n",
                benchOrder(got[0].rosterCpuMs, 500, got[1].rosterCpuMs, 5'000),
                benchOrder(got[1].rosterCpuMs, 5'000, got[2].rosterCpuMs, 20'000),
                benchOrder(got[0].gamesCpuMs, 200, got[3].gamesCpuMs, 2'000));
    return 0;
}
