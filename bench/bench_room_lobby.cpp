// The room lobby shown in a 1280 × 800 window, from the lobby link's frame to the painted
// list: a lobby server in a thread of its own sends a roster ("list") in which 10 % of the
// members left and as many came, at places all over the list, and a few changed; the time
// runs from the send to the end of the first paint of the roster that shows the update.
// The same for a games list in which 10 % of the games ended and as many began. Rows:
// rosters of 500, 5,000 and 20,000 members (the most a room's roster may hold); games lists
// of 200 and 2,000; chats of 10,000 and 100,000 lines beside a roster of 500, each timed in
// turn with a lobby beside it whose chat is empty. Prints medians of elapsed time and of
// the processor time of the program's thread (the client's own work: the server's does
// not count, and neither do other programs on a busy machine), each with its goal.

#include "bench_perf_window.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lobby/lobby_bounds.h"
#include "net/lobby/chat_event.h"
#include "ui/chat/chat_panel.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"
#include "ui/lobby/room_lobby_screen.h"
#include "util/json/json.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QListView>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kLobbyBenchCapMs = 60'000;

const char* const kLobbyNames[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤"};
const char* const kLobbyStates[] = {"online", "seeking", "in_game", "observing", "kentou", "away"};

Json lobbyMember(int n, int look)
{
    Json p = Json::object();
    p["uid"] = "r" + std::to_string(n);
    p["name"] = std::string(kLobbyNames[n % 10]) + std::to_string(n);
    p["status"] = kLobbyStates[(n + look) % 6];
    p["seeking"] = (n + look) % 6 == 1;
    p["klass"] = n % 40;
    p["rank_label"] = n % 2 ? "初段" : "5級";
    p["kaikyu"] = 20 + n % 100;
    p["cond"] = n % 3 ? "fit" : "unfit";
    p["member"] = "正会員";
    p["region"] = "東京都";
    p["can_chat"] = true;
    return p;
}

Json lobbyGame(int n, int moves)
{
    Json g = Json::object();
    g["game"] = 50000 + n;
    g["white"] = std::string(kLobbyNames[n % 10]) + "白" + std::to_string(n);
    g["black"] = std::string(kLobbyNames[(n + 3) % 10]) + "黒" + std::to_string(n);
    g["white_rank"] = "三段";
    g["black_rank"] = "二段";
    g["size"] = 19;
    g["handicap"] = 0;
    g["komi"] = 6.5;
    g["time_method"] = "mochi";
    g["moves"] = moves;
    g["observers"] = n % 7;
    g["kentou"] = n % 3;
    return g;
}

// A list of numbered entries of which each update replaces a tenth at places all over the
// list and changes the look of a fiftieth; the first entry is always new, so the update
// can be told when it shows.
class ChurnedList {
public:
    ChurnedList(int size, unsigned seed) : _random(seed)
    {
        for (int i = 0; i < size; ++i)
            _entries.push_back({_next++, 0});
    }

    void churn()
    {
        const int size = int(_entries.size());
        for (int k = 0; k < size / 10; ++k) {
            _entries.erase(_entries.begin() + std::ptrdiff_t(_random() % _entries.size()));
            _entries.insert(_entries.begin() + std::ptrdiff_t(_random() % (_entries.size() + 1)), {_next++, 0});
        }
        for (int k = 0; k < size / 50; ++k)
            ++_entries[_random() % _entries.size()].look;
        _entries.front() = {_next++, 0};
    }

    struct Entry {
        int n;
        int look;
    };
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::mt19937 _random;
    std::vector<Entry> _entries;
    int _next = 0;
};

QString rosterFrame(const ChurnedList& members, const QString& myUid, const QString& myName)
{
    Json players = Json::array();
    players.push_back(Json{{"uid", kvjson::fromQString(myUid)}, {"name", kvjson::fromQString(myName)},
                           {"status", "online"}, {"rank_label", "初段"}, {"klass", 30}});
    for (const ChurnedList::Entry& e : members.entries())
        players.push_back(lobbyMember(e.n, e.look));
    Json list = Json::object();
    list["type"] = "list";
    list["players"] = std::move(players);
    list["self_stats"] = Json{{"win", 12}, {"lose", 8}, {"jigo", 0}};
    list["room_counts"] = Json{{"1", 300}, {"2", 120}};
    list["room_message_title"] = "お知らせ";
    list["room_message"] = Json::array({"本日は名人戦の中継があります。"});
    list["my_seek_rooms"] = Json::array();
    return kvjson::toQString(kvjson::dump(list));
}

QString gamesFrame(const ChurnedList& games)
{
    Json list = Json::array();
    for (const ChurnedList::Entry& e : games.entries())
        list.push_back(lobbyGame(e.n, 10 + e.look));
    Json message = Json::object();
    message["type"] = "games";
    message["games"] = std::move(list);
    return kvjson::toQString(kvjson::dump(message));
}

// The lobby server: answers "online", and "list" and "games" with the roster and games list
// it holds now, as a server does: the lobby page polls both every 10 s, and an answer with
// an older list than one already sent would take the update back before it is painted.
// Anything else goes unanswered, as the local service leaves set_conds and the like.
class LobbyBenchPeer : public QObject {
public:
    std::atomic<quint16> port{0};

    void start()
    {
        _server = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this);
        _server->listen(QHostAddress::LocalHost, 0);
        connect(_server, &QWebSocketServer::newConnection, this, [this] {
            _socket = _server->nextPendingConnection();
            // One frame a message: Qt's reader refuses a character split between frames.
            _socket->setOutgoingFrameSize(_socket->maxOutgoingFrameSize());
            connect(_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) { _answer(text); });
        });
        port = _server->serverPort();
    }
    enum class List { roster, games };

    void setFrames(const QString& roster, const QString& games)
    {
        _roster = roster;
        _games = games;
    }
    // Makes `frame` the list held now and sends it.
    void push(List list, const QString& frame)
    {
        (list == List::roster ? _roster : _games) = frame;
        if (_socket)
            _socket->sendTextMessage(frame);
    }
    void stop()
    {
        qDeleteAll(children());
        moveToThread(QCoreApplication::instance()->thread());
    }

private:
    void _answer(const QString& text)
    {
        const Json message = kvjson::parse(QByteArrayView(text.toUtf8()));
        const std::string type = message.is_object() ? message.value("type", std::string()) : std::string();
        if (type == "online")
            _socket->sendTextMessage(QStringLiteral(
                R"({"type":"online_ok","uid":"u-bench","name":"太郎","can_chat":true,"games":[]})"));
        else if (type == "list" && !_roster.isEmpty())
            _socket->sendTextMessage(_roster);
        else if (type == "games" && !_games.isEmpty())
            _socket->sendTextMessage(_games);
    }

    QWebSocketServer* _server = nullptr;
    QWebSocket* _socket = nullptr;
    QString _roster;
    QString _games;
};

// Marks the first paint of a list's rows after its update has arrived.
class UpdatePaint : public QObject {
public:
    UpdatePaint(QWidget* viewport, LobbyTableModel* model) : _model(model) { viewport->installEventFilter(this); }
    void expect(const QString& key)
    {
        _key = key;
        painted = false;
    }
    bool painted = false;
    LobbyTableModel* model() const { return _model; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !_key.isEmpty() && _model->indexOf(_key) >= 0)
            painted = true;
        return false;
    }

private:
    LobbyTableModel* _model;
    QString _key;
};

struct LobbyRowFigures {
    double rosterMs = 0;
    double rosterCpuMs = 0;
    double rosterCpuQ1 = 0;  // the quartiles of the roster's processor time
    double rosterCpuQ3 = 0;
    double gamesMs = 0;
    double gamesCpuMs = 0;
};

struct LobbyBench {
    QApplication& app;
    LocalService& service;
    BenchPerfWindow perf;
};

// A logged-in client of the general API, which the lobby page takes over.
std::optional<std::pair<ApiClient*, ApiUser>> lobbyLogin(LocalService& service)
{
    auto* api = new ApiClient(service.generalBase());
    std::optional<ApiUser> user;
    api->login(QStringLiteral("太郎"), QStringLiteral("x")).onDone(api, [&user](const Outcome<ApiUser>& answer) {
        if (answer.ok())
            user = answer.value();
    });
    if (!benchWait([&user] { return user.has_value(); }, kLobbyBenchCapMs)) {
        delete api;
        return std::nullopt;
    }
    return std::pair(api, *user);
}

// Times the sends of one frame after another until each is painted.
struct FrameTimer {
    LobbyBenchPeer& peer;
    LobbyBenchPeer::List list;
    BenchPerfWindow* window;  // the roster's timings are profiled, the games list's not
    std::vector<double> ms;
    std::vector<double> cpuMs;

    bool time(const QString& frame, UpdatePaint& paint, const QString& key)
    {
        paint.expect(key);
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = benchThreadNs();
        if (window)
            window->open();
        QMetaObject::invokeMethod(&peer, [this, frame] { peer.push(list, frame); });
        const bool painted = benchWait([&paint] { return paint.painted; }, kLobbyBenchCapMs);
        if (window)
            window->close();
        if (!painted) {
            // Whether the update reached the list and was not painted, or never reached it.
            std::fprintf(stderr, "bench_room_lobby: %s awaited, at row %d of the list\n", qPrintable(key),
                         paint.model()->indexOf(key));
            return false;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuMs.push_back(double(benchThreadNs() - cpu) / 1e6);
        return true;
    }
};

// One lobby screen on a lobby server of its own, filled with a row's lists and chat; each
// update churns both lists and times each until it is painted.
class LobbyRig {
public:
    LobbyRig(LobbyBench& bench, int members, int games, int chatLines)
        : _members(members), _games(games), _roster(members - 1, 20261028), _list(games, 1028)
    {
        _peer.moveToThread(&_peerThread);
        _peerThread.start();
        QMetaObject::invokeMethod(&_peer, [this] { _peer.start(); }, Qt::BlockingQueuedConnection);
        const auto login = lobbyLogin(bench.service);
        if (!login) {
            std::fprintf(stderr, "bench_room_lobby: no login\n");
            return;
        }
        _name = login->second.name;
        QMetaObject::invokeMethod(
            &_peer, [this, a = rosterFrame(_roster, _myUid, _name), b = gamesFrame(_list)] { _peer.setFrames(a, b); },
            Qt::BlockingQueuedConnection);

        RoomLobbyArgs args;
        args.api = login->first;
        args.user = login->second;
        args.room = QStringLiteral("公式対局室");
        args.lobbyUrl = QStringLiteral("ws://127.0.0.1:%1/lobby").arg(_peer.port.load());
        args.gameUrl = bench.service.gameUrl();
        args.mailUrl = bench.service.mailBase();
        args.memberType = QStringLiteral("regular");
        args.wsToken = login->second.wsToken.value_or(QStringLiteral("ws"));
        args.nickname = _name;
        args.loginName = _name;
        _navigator.emplace();
        _navigator->resize(1280, 800);
        _screen = new RoomLobbyScreen(args);
        _navigator->push(_screen);
        _navigator->show();
        LobbyTableModel* rosterModel = _screen->rosterPanel()->table()->model();
        LobbyTableModel* gamesModel = _screen->gamesPanel()->table()->model();
        if (!benchWait([&] { return rosterModel->rowCount() == members && gamesModel->rowCount() == games; },
                       kLobbyBenchCapMs)) {
            std::fprintf(stderr, "bench_room_lobby: the lobby did not fill\n");
            return;
        }
        ChatPanel* chat = _screen->chatArea();
        for (int n = 0; n < chatLines; ++n) {
            ChatEvent line;
            line.kind = QStringLiteral("chat");
            line.name = QString::fromUtf8(kLobbyNames[n % 10]) + QString::number(n % 37);
            line.text = n % 7 == 0 ? QStringLiteral("長めの発言です。対局の感想などを書くと、このように一行に収まらず"
                                                    "折り返して表示されます。%1")
                                         .arg(n)
                                   : QStringLiteral("よろしくお願いします %1").arg(n);
            chat->incoming(line);
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        _rosterPaint.emplace(_screen->rosterPanel()->table()->view()->viewport(), rosterModel);
        _gamesPaint.emplace(_screen->gamesPanel()->table()->view()->viewport(), gamesModel);
        rosterTimes.emplace(FrameTimer{_peer, LobbyBenchPeer::List::roster, &bench.perf, {}, {}});
        gamesTimes.emplace(FrameTimer{_peer, LobbyBenchPeer::List::games, nullptr, {}, {}});
    }

    ~LobbyRig()
    {
        _navigator.reset();
        QMetaObject::invokeMethod(&_peer, [this] { _peer.stop(); }, Qt::BlockingQueuedConnection);
        _peerThread.quit();
        _peerThread.wait();
    }

    bool ready() const { return rosterTimes.has_value(); }

    bool update()
    {
        _roster.churn();
        _list.churn();
        const bool ok = rosterTimes->time(rosterFrame(_roster, _myUid, _name), *_rosterPaint,
                                          QStringLiteral("roster-r%1").arg(_roster.entries().front().n))
            && gamesTimes->time(gamesFrame(_list), *_gamesPaint,
                                QStringLiteral("game-%1").arg(50000 + _list.entries().front().n));
        if (!ok)
            std::fprintf(stderr, "bench_room_lobby: an update was not painted; rows %d/%d, games %d/%d\n",
                         _rosterPaint->model()->rowCount(), _members, _gamesPaint->model()->rowCount(), _games);
        return ok;
    }

    LobbyRowFigures figures() const
    {
        return {benchMedian(rosterTimes->ms),
                benchMedian(rosterTimes->cpuMs),
                benchQuantile(rosterTimes->cpuMs, 0.25),
                benchQuantile(rosterTimes->cpuMs, 0.75),
                benchMedian(gamesTimes->ms),
                benchMedian(gamesTimes->cpuMs)};
    }

    std::optional<FrameTimer> rosterTimes;
    std::optional<FrameTimer> gamesTimes;

private:
    const int _members;
    const int _games;
    const QString _myUid = QStringLiteral("u-bench");
    QString _name;
    ChurnedList _roster;
    ChurnedList _list;
    QThread _peerThread;
    LobbyBenchPeer _peer;
    std::optional<KvNavigator> _navigator;  // closed before the server stops
    RoomLobbyScreen* _screen = nullptr;     // the navigator's
    std::optional<UpdatePaint> _rosterPaint;
    std::optional<UpdatePaint> _gamesPaint;
};

std::optional<LobbyRowFigures> runRow(LobbyBench& bench, int members, int games, int updates)
{
    LobbyRig rig(bench, members, games, 0);
    if (!rig.ready())
        return std::nullopt;
    for (int u = 0; u < updates; ++u)
        if (!rig.update())
            return std::nullopt;
    return rig.figures();
}

// A chat row: two lobbies side by side, one with `chatLines` lines of chat and one with
// none, updated in turn (the one first in a round taking turns), so that the ratio of the
// two rosters' times, round by round, is the chat's alone and not the drift of the machine
// or the place of the row in the run.
std::optional<std::pair<LobbyRowFigures, double>> runChatRow(LobbyBench& bench, int members, int games,
                                                             int chatLines, int updates)
{
    LobbyRig chatting(bench, members, games, chatLines);
    LobbyRig silent(bench, members, games, 0);
    if (!chatting.ready() || !silent.ready())
        return std::nullopt;
    for (int u = 0; u < updates; ++u) {
        LobbyRig& first = u % 2 ? silent : chatting;
        LobbyRig& second = u % 2 ? chatting : silent;
        if (!first.update() || !second.update())
            return std::nullopt;
    }
    std::vector<double> ratios;
    for (int u = 0; u < updates; ++u)
        ratios.push_back(chatting.rosterTimes->cpuMs[u] / silent.rosterTimes->cpuMs[u]);
    return std::pair(chatting.figures(), benchMedian(ratios));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_TEST_RUNNER", "1");  // no store, no sound output
    QApplication app(argc, argv);
    kv_theme::apply();

    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0, 0, 0)) {
        std::fprintf(stderr, "bench_room_lobby: the local service cannot listen\n");
        return 1;
    }
    // The service's resident games would play on beside the rows; the rows bring their own lists.
    service.residentGames().setPlaying(false);
    LobbyBench bench{app, service, {}};

    struct Row {
        int members;
        int games;
        int chat;
        int updates;
    };
    const Row rows[] = {{500, 200, 0, 40},      {5'000, 200, 0, 20},   {int(lobby_bounds::kRoomMembers), 200, 0, 12},
                        {500, 2'000, 0, 20},    {500, 200, 10'000, 20}, {500, 200, 100'000, 20}};
    std::printf("room lobby, frame to painted list, 10 %% of the members or games replaced an update; medians in ms\n");
    std::printf("%8s %7s %8s | %10s %10s %15s | %10s %10s | %s\n", "members", "games", "chat", "roster", "cpu",
                "cpu quartiles", "games", "cpu", "goal");
    // A number given as an argument runs only the rows of that many members.
    const int only = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    std::vector<LobbyRowFigures> got;
    double chatRatio = 0;
    for (const Row& row : rows) {
        if (only && row.members != only)
            continue;
        std::optional<LobbyRowFigures> f;
        double ratio = 0;
        if (row.chat == 0) {
            f = runRow(bench, row.members, row.games, row.updates);
        } else if (const auto paired = runChatRow(bench, row.members, row.games, row.chat, row.updates)) {
            f = paired->first;
            ratio = paired->second;
        }
        if (!f)
            return 1;
        got.push_back(*f);
        QByteArray goal = row.members == lobby_bounds::kRoomMembers                 ? "roster under 30 ms"
            : row.members == 500 && row.games == 200 && row.chat == 0 ? "under 8 ms each"
                                                                     : "";
        if (row.chat) {
            goal = QByteArray::number(ratio, 'f', 2) + "× the roster beside an empty chat, in turn";
            if (row.chat == 100'000) {
                goal += "; goal: within 10 %";
                chatRatio = ratio;
            }
        }
        std::printf("%8d %7d %8d | %10.2f %10.2f %7.2f–%-7.2f | %10.2f %10.2f | %s\n", row.members, row.games, row.chat,
                    f->rosterMs, f->rosterCpuMs, f->rosterCpuQ1, f->rosterCpuQ3, f->gamesMs, f->gamesCpuMs,
                    goal.constData());
        std::fflush(stdout);
    }
    if (only)
        return 0;
    std::printf("growth order (processor time): roster 500→5,000 %.2f, 5,000→20,000 %.2f; games 200→2,000 %.2f; "
                "chat 0→100,000 lines: the roster takes %.2f× as long\n",
                benchOrder(got[0].rosterCpuMs, 500, got[1].rosterCpuMs, 5'000),
                benchOrder(got[1].rosterCpuMs, 5'000, got[2].rosterCpuMs, double(lobby_bounds::kRoomMembers)),
                benchOrder(got[0].gamesCpuMs, 200, got[3].gamesCpuMs, 2'000), chatRatio);
    return 0;
}
