// Eight boards at once: four games the member plays and four it watches, all 19 × 19
// against the local service (in this process), with moves arriving on every board. The
// playing host and the watching host are both open in the spread view of a 1920 × 1080
// window, so each of the eight boards has its game room screen; scripted seats play both
// chairs of every game, one move every 300 ms. After the run (30 s, or the seconds given
// as the first argument) it prints the moves each board received and the process's
// resident memory now and at its peak (the local service's own share included).

#include "bench_rss.h"
#include "bench_wait.h"
#include "localservice/local_service.h"
#include "localservice/scripted_seat.h"
#include "net/game/game_session.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "ui/frame/kv_theme.h"
#include "ui/game/multi_board_screen.h"
#include "util/async/kv_revision.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kBoardsOfAKind = 4;
constexpr qint64 kMoveEveryMs = 300;

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_TEST_RUNNER", "1");  // no store, no sound output
    QApplication app(argc, argv);
    kv_theme::apply();
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30;

    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0, 0, 0)) {
        std::fprintf(stderr, "bench_multi_boards: the local service cannot listen\n");
        return 1;
    }
    const MemberBook::Member me = service.members().enter(QStringLiteral("対局太郎"));
    const QString token = service.members().issue(me, MemberBook::TokenKind::ws);
    std::printf("at start: resident %.1f MB\n", benchMegabytes("VmRSS"));

    std::vector<std::unique_ptr<ScriptedSeat>> seats;
    std::vector<std::unique_ptr<GameSession>> sessions;
    QList<std::shared_ptr<GameSlot>> played;
    QList<GameSession*> watched;
    KvRevision playedRev;
    KvRevision watchedRev;
    for (int i = 0; i < 2 * kBoardsOfAKind; ++i) {
        const bool mine = i < kBoardsOfAKind;
        const MemberBook::Member black =
            mine ? me : service.members().enter(QStringLiteral("黒%1").arg(i));
        const MemberBook::Member white = service.members().enter(QStringLiteral("白%1").arg(i));
        GameSetup setup;
        setup.size = 19;
        setup.mainSec = 3600;
        setup.blackId = black.id;
        setup.blackName = black.name;
        setup.whiteId = white.id;
        setup.whiteName = white.name;
        const QString game = service.games().createGame(setup);
        for (const int colour : {1, 2}) {
            auto seat = std::make_unique<ScriptedSeat>(service.games(), game, colour);
            seat->setAutoStep(ScriptedSeat::Step::any(kMoveEveryMs));
            seats.push_back(std::move(seat));
        }
        sessions.push_back(
            std::make_unique<GameSession>(game, false, mine ? 1 : 0, me.name, token, service.gameUrl()));
        if (mine) {
            auto slot = std::make_shared<GameSlot>();
            slot->session = sessions.back().get();
            slot->opponentName = white.name;
            played.append(slot);
        } else {
            watched.append(sessions.back().get());
        }
    }

    KvNavigator navigator;
    navigator.resize(1920, 1080);
    navigator.push(new KvPage);
    MultiGameArgs playing;
    playing.gameUrl = service.gameUrl();
    playing.gameSlots = &played;
    playing.rev = &playedRev;
    playing.room = QStringLiteral("公式対局室");
    playing.memberType = QStringLiteral("regular");
    playing.myName = me.name;
    playing.multiRoom = true;
    auto* playingHost = new MultiGameScreen(std::move(playing));
    navigator.push(playingHost);
    MultiObserveArgs watching;
    watching.gameUrl = service.gameUrl();
    watching.sessions = &watched;
    watching.rev = &watchedRev;
    watching.room = QStringLiteral("公式対局室");
    watching.memberType = QStringLiteral("regular");
    watching.myName = me.name;
    auto* watchingHost = new MultiObserveScreen(std::move(watching));
    navigator.push(watchingHost);
    navigator.show();
    playingHost->toggleSpread();
    watchingHost->toggleSpread();
    std::printf("boards open: %lld played, %lld watched; resident %.1f MB\n",
                static_cast<long long>(playingHost->shownBoards().size()),
                static_cast<long long>(watchingHost->shownBoards().size()), benchMegabytes("VmRSS"));

    benchWait([] { return false; }, seconds * 1000);

    int least = 1 << 30;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const int moves = int(sessions[i]->moves().size());
        least = std::min(least, moves);
        std::printf("board %zu (%s): %d moves\n", i + 1, i < kBoardsOfAKind ? "played" : "watched", moves);
    }
    std::printf("after %d s: resident %.1f MB, peak %.1f MB; every board received %d moves or more\n", seconds,
                benchMegabytes("VmRSS"), benchMegabytes("VmHWM"), least);
    return 0;
}
