// Time from a search answer of 500 records leaving a WebSocket on the loopback to the
// record search page having painted its list, ten times; prints the median and the
// worst. The page talks through a lobby link to a small server of this program.

#include "bench_wait.h"
#include "net/lobby/lobby_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/record_search/kifu_search_list.h"
#include "ui/record_search/kifu_search_screen.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPaintEvent>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString searchAnswer(int rows)
{
    Json results = Json::array();
    for (int i = 0; i < rows; ++i) {
        Json e = Json::object();
        e["gid"] = std::to_string(10000 + i);
        e["kind"] = i % 3 == 0 ? "終局案" : "正規";
        e["side"] = i % 3 == 0 ? "黒" : "";
        e["room"] = i % 4;
        e["when"] = "2026-10-" + std::to_string(10 + i % 20) + " 20:15";
        e["black"] = "佐藤太郎" + std::to_string(i);
        e["white"] = "鈴木花子" + std::to_string(i);
        e["b_rank"] = 30;
        e["w_rank"] = 29;
        e["gobansize"] = 19;
        e["has_sgf"] = true;
        e["time_type"] = 1;
        e["read_seconds"] = 30;
        results.push_back(e);
    }
    Json m = Json::object();
    m["type"] = "kifu_search_result";
    m["ok"] = true;
    m["count"] = rows;
    m["results"] = results;
    return kvjson::toQString(kvjson::dump(m));
}

// Notes when the list's viewport has been painted.
class PaintProbe : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QWebSocket* peer = nullptr;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] { peer = server.nextPendingConnection(); });

    LobbyClient lobby(QStringLiteral("ws://127.0.0.1:%1/lobby").arg(server.serverPort()));
    lobby.connectWithToken(QStringLiteral("t"), std::nullopt, 0);
    if (!benchWait([&] { return peer != nullptr; }, 5000))
        return 1;

    KvNavigator navigator;
    navigator.resize(1000, 800);
    auto* page = new KifuSearchScreen(&lobby, QStringLiteral("regular"), QStringLiteral("t"), QString(), false);
    navigator.push(page);
    navigator.show();
    benchWait([] { return false; }, 200);
    PaintProbe probe;
    page->list()->viewport()->installEventFilter(&probe);

    const QString answer = searchAnswer(500);
    std::vector<double> ms;
    for (int run = 0; run < 10; ++run) {
        probe.painted = false;
        QElapsedTimer timer;
        timer.start();
        peer->sendTextMessage(answer);
        peer->flush();
        if (!benchWait([&] { return probe.painted && page->list()->rowCount() == 500; }, 5000))
            return 1;
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The next answer must change the list to be painted again.
        page->list()->setRows({});
        benchWait([&] { return false; }, 50);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("kifu search, 500 rows, frame to painted list: median %.1f ms, worst %.1f ms\n", ms[ms.size() / 2],
                ms.back());
    return 0;
}
