// The AI board on a 300-move game of 19 lines, an answer of 20 candidates with 20-move
// lines at every position, the board 760 px square. Two figures, medians of the thread's
// processor time over 300 positions:
//   overlay: the board's picture read from the state (the shown moves replayed through
//            the rules, discs and numbers rebuilt), the board with the AI's layer and
//            the 301-point balance graph painted, at a position with its 20 discs and
//            again with a candidate's line;
//   step:    one navigation step: the move to the next position, the panel rebuilt and
//            the whole page painted.

#include "bench_time.h"
#include "bench_wait.h"
#include "localservice/local_service.h"
#include "ui/ai/ai_board_area.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/ai/ai_graph_painter.h"
#include "ui/ai/ai_overlay_painter.h"
#include "ui/frame/kv_navigator.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 19;
constexpr int kMoves = 300;
constexpr int kCands = 20;
constexpr int kLine = 20;

// The point of the i-th move: every point at most once, in a scrambled order.
std::pair<int, int> benchPoint(int i)
{
    const int k = (i * 97) % (kSize * kSize);
    return {k % kSize, k / kSize};
}

QList<Json> benchGame()
{
    QList<Json> maps;
    for (int i = 0; i < kMoves; ++i) {
        const auto [x, y] = benchPoint(i);
        maps.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", x}, {"y", y}});
    }
    return maps;
}

Json benchAnswer()
{
    Json pos = Json::array();
    for (int t = 0; t < kMoves; ++t) {
        Json cands = Json::array();
        for (int c = 0; c < kCands; ++c) {
            Json pv = Json::array();
            for (int s = 0; s < kLine; ++s) {
                const auto [x, y] = benchPoint(kMoves + (t * 7 + c * 3 + s) % 61);
                pv.push_back(Json::array({x, y}));
            }
            const auto [x, y] = benchPoint(kMoves + (t * 7 + c * 3) % 61);
            cands.push_back(Json{{"x", x}, {"y", y}, {"wr", 0.6 - c * 0.01}, {"lead", 3.0 - c * 0.2}, {"pv", pv},
                                 {"d_wr", c * 0.01}, {"d_lead", c * 0.2}});
        }
        pos.push_back(Json{{"t", t}, {"c", t % 2 ? "W" : "B"}, {"cands", cands}});
    }
    Json wr = Json::array();
    Json lead = Json::array();
    for (int t = 0; t <= kMoves; ++t) {
        wr.push_back(0.5 + 0.4 * ((t * 37) % 100 - 50) / 50.0);
        lead.push_back(((t * 13) % 400 - 200) / 10.0);
    }
    return Json{{"type", "A"},
                {"side", "B"},
                {"graph", Json{{"wr", wr}, {"lead", lead}}},
                {"bad", Json::array({45, 150, 201})},
                {"good", Json::array({30, 260})},
                {"pos", pos}};
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0)) {
        std::fprintf(stderr, "the local service could not listen\n");
        return 1;
    }
    const QString token =
        service.members().issue(service.members().enter(u"bench49"_s), MemberBook::TokenKind::ws);
    service.aiBook().addDone(u"b300"_s, u"net"_s, benchAnswer());

    AiBoardArgs args;
    args.apiBase = service.generalBase();
    args.token = token;
    args.game = KvAiGameRef{u"b300"_s, u"net"_s, benchGame(), kSize};
    args.title = u"ベンチ"_s;
    KvNavigator navigator;
    navigator.resize(1150, 856);
    auto* page = new AiBoardScreen(args);
    navigator.push(page);
    navigator.show();
    AiBoardScreenState& s = page->state();
    if (!benchWait([&] { return s._result() != nullptr; }, 10000)) {
        std::fprintf(stderr, "the answer did not open\n");
        return 1;
    }

    // The overlay: the picture and both painters on a 760-px square.
    QImage image(760, 760, QImage::Format_ARGB32_Premultiplied);
    QImage graph(350, 96, QImage::Format_ARGB32_Premultiplied);
    BoardPainter plain;
    std::vector<double> discs, lines;
    for (int t = 0; t < kMoves; ++t) {
        s._go(t);
        for (const bool line : {false, true}) {
            if (line)
                s._selectCand(0);
            const qint64 start = benchThreadNs();
            const AiBoardPicture picture = s._boardArea();
            QPainter canvas(&image);
            plain.board = picture.board;
            plain.size = picture.size;
            plain.lastIndex = picture.lastIndex;
            plain.paint(canvas, QSizeF(760, 760));
            AiOverlayPainter::of(picture).paint(canvas, QSizeF(760, 760));
            canvas.end();
            QPainter graphCanvas(&graph);
            AiGraphPainter(*s._result(), s._result()->side, s.currentPosition()).paint(graphCanvas, QSizeF(350, 96));
            graphCanvas.end();
            (line ? lines : discs).push_back((benchThreadNs() - start) / 1e6);
        }
    }

    // A navigation step: the state moves on, the panel is rebuilt, the page painted.
    std::vector<double> steps;
    s._go(0);
    for (int t = 1; t <= kMoves; ++t) {
        const qint64 start = benchThreadNs();
        s._go(t);
        navigator.repaint();
        steps.push_back((benchThreadNs() - start) / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("board square %.0f px\n", page->boardArea()->square().width());
    std::printf("overlay and graph, 20 discs: median %.3f ms\n", benchMedian(discs));
    std::printf("overlay and graph, a 20-move line: median %.3f ms\n", benchMedian(lines));
    std::printf("navigation step: median %.3f ms\n", benchMedian(steps));
    return 0;
}
