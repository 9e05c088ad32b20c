// Time to apply a roster of 500 members and a games list of 200 to the room lobby shown
// in a 1280 × 800 window, the repaint included: the lobby opens against the local test
// service (whose room holds those members and games), then 100 updates are handed to it
// as its lobby link hands them over, each changing a few members (one leaves, one comes
// every tenth time), moving 50 games on and ending one, with rows in sight among them.
// Prints the median and the 90th percentile per update, in elapsed time and in the
// processor time of the program's thread (which other programs on a busy machine do not
// inflate).

#include "bench_wait.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lobby/lobby_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

constexpr int kMembers = 500;
constexpr int kGames = 200;
constexpr int kUpdates = 100;

const char* const kBenchNames[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤"};
const char* const kBenchStates[] = {"online", "seeking", "in_game", "observing", "kentou", "away"};

Json benchMember(int n, int round)
{
    Json p = Json::object();
    p["uid"] = "r" + std::to_string(n);
    p["name"] = std::string(kBenchNames[n % 10]) + std::to_string(n);
    p["status"] = kBenchStates[(n + round) % 6];
    p["seeking"] = (n + round) % 6 == 1;
    p["rank_label"] = n % 2 ? "初段" : "5級";
    p["kaikyu"] = 20 + n % 100;
    p["cond"] = n % 3 ? "fit" : "unfit";
    p["member"] = "正";
    p["region"] = "東京";
    return p;
}

Json benchGame(int n, int moves, bool finished)
{
    Json g = Json::object();
    g["game"] = 5000 + n;
    g["white"] = std::string(kBenchNames[n % 10]) + "白" + std::to_string(n);
    g["black"] = std::string(kBenchNames[(n + 3) % 10]) + "黒" + std::to_string(n);
    g["white_rank"] = "三段";
    g["black_rank"] = "二段";
    g["size"] = 19;
    g["handicap"] = 0;
    g["komi"] = 6.5;
    g["time_method"] = "mochi";
    g["moves"] = moves;
    g["observers"] = n % 7;
    g["kentou"] = n % 3;
    g["finished"] = finished;
    return g;
}

constexpr int kLobbyBenchCapMs = 10000;

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

qint64 benchThreadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double benchMs(std::vector<qint64>& ns, double quantile)
{
    std::sort(ns.begin(), ns.end());
    return double(ns[std::size_t(double(ns.size() - 1) * quantile)]) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv_theme::apply();

    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0)) {
        std::fprintf(stderr, "bench_room_lobby: the local service cannot listen\n");
        return 1;
    }
    for (int n = 0; n < kMembers - 1; ++n)
        service.lobby().residents().addMember(0, benchMember(n, 0));
    for (int n = 0; n < kGames; ++n)
        service.lobby().residents().addGame(0, benchGame(n, 10 + n, false));
    // The rounds below change the lists themselves; the residents' own play would add to them.
    service.residentGames().setPlaying(false);

    auto* api = new ApiClient(service.generalBase());
    std::optional<ApiUser> user;
    api->login(QStringLiteral("taro"), QStringLiteral("x")).onDone(&app, [&user](const Outcome<ApiUser>& answer) {
        if (answer.ok())
            user = answer.value();
    });
    if (!benchWait([&user] { return user.has_value(); }, kLobbyBenchCapMs)) {
        std::fprintf(stderr, "bench_room_lobby: no login\n");
        return 1;
    }
    RoomLobbyArgs args;
    args.api = api;
    args.user = *user;
    args.room = QStringLiteral("公式対局室");
    args.lobbyUrl = service.lobbyUrl();
    args.gameUrl = service.gameUrl();
    args.memberType = QStringLiteral("regular");
    args.wsToken = user->wsToken.value_or(QString());
    args.nickname = user->name;
    args.loginName = user->name;
    KvNavigator navigator;
    navigator.resize(1280, 800);
    auto* screen = new RoomLobbyScreen(args);
    navigator.push(screen);
    navigator.show();
    LobbyTable* roster = screen->rosterPanel()->table();
    LobbyTable* games = screen->gamesPanel()->table();
    if (!benchWait([&] { return roster->model()->rowCount() == kMembers && games->model()->rowCount() == kGames; }, kLobbyBenchCapMs)) {
        std::fprintf(stderr, "bench_room_lobby: the lobby did not fill\n");
        return 1;
    }
    // The start's last answers, then quiet.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // The updates, read into records beforehand: what the link hands over.
    const QString myUid = screen->myUid();
    std::vector<QList<LobbyPlayer>> rosters;
    std::vector<QList<OngoingGame>> lists;
    for (int round = 1; round <= kUpdates; ++round) {
        QList<LobbyPlayer> players;
        LobbyPlayer me;
        me.uid = myUid;
        me.name = user->name;
        me.status = QStringLiteral("online");
        players << me;
        for (int n = 0; n < kMembers - 1; ++n) {
            // A few members change; every tenth update one leaves and another comes.
            const bool leaves = round % 10 == 0 && n == round % (kMembers - 1);
            const int shown = leaves ? kMembers + round : n;
            players << LobbyPlayer::fromJson(benchMember(shown, n % 20 == round % 20 ? round : 0));
        }
        rosters.push_back(players);
        QList<OngoingGame> ongoing;
        for (int n = 0; n < kGames; ++n)
            ongoing << *OngoingGame::fromJson(benchGame(n, 10 + n + (n % 4 == round % 4 ? round : 0), n < round));
        lists.push_back(ongoing);
    }

    LobbyClient* link = screen->state()._lobby;
    PaintCounter rosterPaints(roster->view()->viewport());
    PaintCounter gamesPaints(games->view()->viewport());
    std::vector<qint64> perUpdate;
    std::vector<qint64> perUpdateCpu;
    for (int i = 0; i < kUpdates; ++i) {
        const int rosterBefore = rosterPaints.paints;
        const int gamesBefore = gamesPaints.paints;
        const qint64 cpuStart = benchThreadNs();
        QElapsedTimer timer;
        timer.start();
        emit link->players(rosters[std::size_t(i)]);
        emit link->games(lists[std::size_t(i)]);
        // The queued deliveries, then the repaint they asked for.
        for (int turn = 0; turn < 50 && (rosterPaints.paints == rosterBefore || gamesPaints.paints == gamesBefore);
             ++turn)
            QCoreApplication::processEvents();
        perUpdate.push_back(timer.nsecsElapsed());
        perUpdateCpu.push_back(benchThreadNs() - cpuStart);
        if (rosterPaints.paints == rosterBefore || gamesPaints.paints == gamesBefore) {
            std::fprintf(stderr, "bench_room_lobby: update %d was not repainted\n", i + 1);
            return 1;
        }
    }

    std::printf("room lobby, %d members and %d games, %d updates applied and repainted (goal: under 8 ms):\n"
                "  elapsed: median %.2f ms, 90th percentile %.2f ms per update\n"
                "  processor time of the thread: median %.2f ms, 90th percentile %.2f ms per update\n",
                kMembers, kGames, kUpdates, benchMs(perUpdate, 0.5), benchMs(perUpdate, 0.9),
                benchMs(perUpdateCpu, 0.5), benchMs(perUpdateCpu, 0.9));
    return 0;
}
