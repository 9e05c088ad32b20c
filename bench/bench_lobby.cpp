// Time from a server's roster of 500 members (followed by a games list of 200) leaving a
// WebSocket on the loopback to the roster reaching a listener of the lobby link, 1,000
// times; prints the median and the 90th percentile, and the same for the games list.

#include "net/lobby/lobby_client.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMembers = 500;
constexpr int kGames = 200;
constexpr int kRounds = 1000;

const char* const kFamily[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤"};
const char* const kGiven[] = {"太郎", "花子", "一郎", "美咲", "健", "さくら", "翔太", "陽菜", "大輔", "結衣"};

std::string memberName(QRandomGenerator& random)
{
    return std::string(kFamily[random.bounded(10)]) + kGiven[random.bounded(10)];
}

QString roster(QRandomGenerator& random)
{
    Json players = Json::array();
    for (int i = 0; i < kMembers; ++i) {
        Json p = Json::object();
        p["uid"] = "u" + std::to_string(1000 + i);
        p["name"] = memberName(random);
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

QString games(QRandomGenerator& random)
{
    Json list = Json::array();
    for (int i = 0; i < kGames; ++i) {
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

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QRandomGenerator random(20261028);
    const QString rosterText = roster(random);
    const QString gamesText = games(random);

    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QWebSocket* peer = nullptr;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        peer->setOutgoingFrameSize(peer->maxOutgoingFrameSize());
    });

    LobbyClient client(QStringLiteral("ws://127.0.0.1:%1/lobby").arg(server.serverPort()));
    QElapsedTimer clock;
    qint64 rosterNs = -1;
    qint64 gamesNs = -1;
    qsizetype seen = 0;
    QObject listener;
    QObject::connect(
        &client, &LobbyClient::players, &listener,
        [&](const QList<LobbyPlayer>& players) {
            rosterNs = clock.nsecsElapsed();
            seen = players.size();
        },
        Qt::QueuedConnection);
    QObject::connect(
        &client, &LobbyClient::games, &listener, [&](const QList<OngoingGame>&) { gamesNs = clock.nsecsElapsed(); },
        Qt::QueuedConnection);

    client.connectWithToken(QStringLiteral("bench"), 0, 0);
    while (!peer || peer->state() != QAbstractSocket::ConnectedState)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    std::vector<double> rosterMs;
    std::vector<double> gamesMs;
    for (int round = 0; round < kRounds; ++round) {
        rosterNs = gamesNs = -1;
        clock.start();
        peer->sendTextMessage(rosterText);
        peer->sendTextMessage(gamesText);
        while (rosterNs < 0 || gamesNs < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        rosterMs.push_back(double(rosterNs) / 1e6);
        gamesMs.push_back(double(gamesNs) / 1e6);
    }
    if (seen != kMembers)
        return 1;
    std::printf("lobby roster of %d members (%lld bytes) to a listener: median %.3f ms, p90 %.3f ms (%d rounds)\n",
                kMembers, qlonglong(rosterText.toUtf8().size()), percentile(rosterMs, 0.5), percentile(rosterMs, 0.9),
                kRounds);
    std::printf("lobby games list of %d games (%lld bytes) to a listener: median %.3f ms after the roster was sent\n",
                kGames, qlonglong(gamesText.toUtf8().size()), percentile(gamesMs, 0.5));
    return 0;
}
