// Opening the AI board on a finished game of 100, 200 and 300 moves of 19 lines whose
// answer (20 candidates with 20-move lines at every position) the service holds done; the
// service on a thread of its own, so that the figures are the program's thread alone. Per
// size, medians of 5 openings with the quartiles around them: the thread's processor time
// and the wall time from the push of the page to its board and panel painted with the
// answer open; then the order of growth.

#include "bench_page_host.h"
#include "bench_service_thread.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "ui/ai/ai_board_area.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kOpenSize = 19;
constexpr int kOpenCands = 20;
constexpr int kOpenLine = 20;
constexpr int kOpenRuns = 5;

// The point of the i-th move: every point at most once, in a scrambled order.
std::pair<int, int> openPoint(int i)
{
    const int k = (i * 97) % (kOpenSize * kOpenSize);
    return {k % kOpenSize, k / kOpenSize};
}

QList<Json> openGame(int moves)
{
    QList<Json> maps;
    for (int i = 0; i < moves; ++i) {
        const auto [x, y] = openPoint(i);
        maps.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", x}, {"y", y}});
    }
    return maps;
}

Json openAnswer(int moves)
{
    Json pos = Json::array();
    for (int t = 0; t < moves; ++t) {
        Json cands = Json::array();
        for (int c = 0; c < kOpenCands; ++c) {
            Json pv = Json::array();
            for (int s = 0; s < kOpenLine; ++s) {
                const auto [x, y] = openPoint(moves + (t * 7 + c * 3 + s) % 61);
                pv.push_back(Json::array({x, y}));
            }
            const auto [x, y] = openPoint(moves + (t * 7 + c * 3) % 61);
            cands.push_back(Json{{"x", x}, {"y", y}, {"wr", 0.6 - c * 0.01}, {"lead", 3.0 - c * 0.2}, {"pv", pv},
                                 {"d_wr", c * 0.01}, {"d_lead", c * 0.2}});
        }
        pos.push_back(Json{{"t", t}, {"c", t % 2 ? "W" : "B"}, {"cands", cands}});
    }
    Json wr = Json::array();
    Json lead = Json::array();
    for (int t = 0; t <= moves; ++t) {
        wr.push_back(0.5 + 0.4 * ((t * 37) % 100 - 50) / 50.0);
        lead.push_back(((t * 13) % 400 - 200) / 10.0);
    }
    return Json{{"type", "A"},
                {"side", "B"},
                {"graph", Json{{"wr", wr}, {"lead", lead}}},
                {"bad", Json::array({45 % moves, 150 % moves, 201 % moves})},
                {"good", Json::array({30 % moves, 260 % moves})},
                {"pos", pos}};
}

}  // namespace

int main(int argc, char** argv)
{
    benchOffscreen();
    QApplication app(argc, argv);
    BenchServiceThread service;
    if (!benchServiceUp(service, "bench_ai_board_open"))
        return 1;
    KvNavigator navigator;
    benchShowOverBase(navigator, QSize(1150, 856));

    std::printf("bench_ai_board_open: the AI board opened on a done answer (20 candidates with 20-move lines a "
                "position), 1150 × 856\n");
    std::vector<double> sizes, cpus;
    for (const int moves : {100, 200, 300}) {
        const QString gid = u"open%1"_s.arg(moves);
        QString token;
        service.run([&] {
            LocalService& s = service.service();
            token = s.members().issue(s.members().enter(u"bench49"_s), MemberBook::TokenKind::ws);
            s.aiBook().addDone(gid, u"net"_s, openAnswer(moves));
        });
        std::vector<double> cpu, wall;
        for (int run = 0; run <= kOpenRuns; ++run) {
            AiBoardArgs args;
            args.apiBase = service.generalBase;
            args.token = token;
            args.game = KvAiGameRef{gid, u"net"_s, openGame(moves), kOpenSize};
            args.title = u"ベンチ"_s;
            QElapsedTimer timer;
            timer.start();
            const qint64 start = benchThreadNs();
            auto* page = new AiBoardScreen(args);
            navigator.push(page);
            if (!benchWait([&] { return page->state()._result() != nullptr; }, 30'000)) {
                std::fprintf(stderr, "bench_ai_board_open: the answer of %d moves did not open\n", moves);
                return 1;
            }
            navigator.repaint();
            if (run > 0) {
                cpu.push_back(double(benchThreadNs() - start) / 1e6);
                wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            navigator.pop();
            benchWait([] { return false; }, 50);
        }
        std::printf("  %3d moves: processor median %7.1f ms (quartiles %7.1f … %7.1f); wall median %7.1f ms\n",
                    moves, benchMedian(cpu), benchQuantile(cpu, 0.25), benchQuantile(cpu, 0.75), benchMedian(wall));
        sizes.push_back(moves);
        cpus.push_back(benchMedian(cpu));
    }
    std::printf("  order of growth of the processor time: %.2f (100 to 200), %.2f (200 to 300)\n",
                benchOrder(cpus[0], sizes[0], cpus[1], sizes[1]), benchOrder(cpus[1], sizes[1], cpus[2], sizes[2]));
    return 0;
}
