// The study screen's start in a busy room: a "joined" answer with a 300-move game, 300
// reference lines with their comments, comments on 100 moves, marks on 100 positions,
// the holder's view and the room's talk, from the frame leaving a room peer on the
// loopback to the screen's state holding it all (read, session rebuilt, text lines,
// mark layers, followed view).

#include "bench_wait.h"
#include "ui/study/review_screen_state.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 19;
constexpr int kGameMoves = 300;
constexpr int kLines = 300;
// Comments and marks are keyed at every third move, so kMarked * 3 must not pass kGameMoves: with
// 100 the last comment key is "300", the final move.
constexpr int kMarked = 100;
constexpr int kRuns = 30;

// Builds the answer as one Json tree and serialises it. Nothing in it is random, so every run gets
// the same bytes.
QByteArray benchJoinedFrame()
{
    Json moves = Json::array();
    // The product is taken before the integer division: for i = 4, y is 44 / 3 = 14, giving black
    // at (9, 14).
    for (int i = 0; i < kGameMoves; ++i)
        moves.push_back(Json::array({i % 2 ? "W" : "B", (i * 7) % kSize, (i * 11 / 3) % kSize}));
    Json nodes = Json::array();
    for (int i = 1; i <= kLines; ++i) {
        Json line = Json::array();
        for (int m = 0; m < 10; ++m)
            line.push_back(Json::array({m % 2 ? "W" : "B", (i + m) % kSize, (i * 3 + m) % kSize}));
        const std::string parent = i > 50 && i % 3 == 0 ? "v" + std::to_string(i / 3) : "R";
        nodes.push_back(Json{{"id", "v" + std::to_string(i)}, {"parent", parent}, {"moves", line},
                             {"from_move", parent == "R" ? i % kGameMoves : 4},
                             {"comment", "参考図の説明\n二行目の説明"}});
    }
    Json comments = Json::object();
    for (int n = 1; n <= kMarked; ++n)
        comments[std::to_string(n * 3)] = "この手について\n次の一手";
    Json positions = Json::object();
    for (int n = 0; n < kMarked; ++n) {
        Json marks = Json::object();
        // Each k has its own row (0, 3, up to 15), so the six keys of a position never collide,
        // even where the column wraps at 19.
        for (int k = 0; k < 6; ++k)
            marks[std::to_string((n + k) % kSize) + "," + std::to_string(k * 3)] =
                k == 5 ? Json{{"t", "LB"}, {"label", "A"}} : Json{{"t", "TR"}};
        positions["R:" + std::to_string(n * 3)] = Json{{"symbols", marks}};
    }
    Json kaiwa = Json::array();
    for (int i = 0; i < 50; ++i)
        kaiwa.push_back(Json{{"by", "花子"}, {"text", "よろしくお願いします"}});
    Json snapshot{{"game", {{"size", kSize}, {"moves", moves}}},
                  {"comments", comments},
                  {"ref_tree", {{"nodes", nodes}}},
                  {"symbols", {{"pos", positions}}},
                  {"view", {{"by", "花子"}, {"theme", "v7"}, {"cursor", 0}}},
                  {"signal", {{"state", "busy"}, {"holder", "花子"}, {"remaining", 7}}},
                  {"kaiwa", kaiwa}};
    return kvjson::dumpBytes(Json{{"type", "joined"}, {"role", "join"}, {"snapshot", snapshot},
                                  {"members", Json::array({Json{{"name", "花子"}}, Json{{"name", "太郎"}}})}});
}

// Takes a copy, so sorting leaves the caller's order alone. With 30 values, share 0.5 reads index
// 15, 0.9 reads index 27 and 0.0 the smallest; the min keeps a share of 1.0 on the last. The list
// must not be empty, or size() - 1 wraps.
double benchAt(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString frame = QString::fromUtf8(benchJoinedFrame());
    QWebSocketServer server(u"bench"_s, QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QElapsedTimer clock;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        QWebSocket* peer = server.nextPendingConnection();
        // Any text message from the screen is answered with the whole frame and restarts the
        // clock. The peer pointer is captured by value because it is a local of the outer handler,
        // which has returned by then. The server shares the screen's thread, so the cost of
        // sending is in the measured time.
        QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [&, peer](const QString&) {
            clock.start();
            peer->sendTextMessage(frame);
        });
        QObject::connect(peer, &QWebSocket::disconnected, peer, &QObject::deleteLater);
    });

    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        ReviewScreenArgs args;
        args.launch = ReviewLaunch::observe;
        args.size = kSize;
        args.uid = u"太郎"_s;
        args.gid = u"g1"_s;
        args.kentouUrl = u"ws://127.0.0.1:%1/kentou"_s.arg(server.serverPort());
        // These locals are declared before the screen because the hook holds references to them;
        // they are destroyed after it.
        bool applied = false;
        double took = 0;
        ReviewScreenState* state = nullptr;
        ReviewScreenHooks hooks;
        hooks.changed = [&] {
            // Only the first change that meets every condition stops the time. The tree must hold
            // 301 nodes, the 300 lines and the root, and the view must be followed. The state
            // pointer is still null while the screen is being constructed.
            if (!applied && state && state->_sess.tree.nodes().size() == kLines + 1 && state->_followOn) {
                applied = true;
                took = double(clock.nsecsElapsed()) / 1e6;
            }
        };
        ReviewScreenState screen(args, hooks);
        state = &screen;
        screen.initState();
        if (!benchWait([&] { return applied; }, 10'000)) {
            std::fprintf(stderr, "the joined answer was not applied\n");
            return 1;
        }
        // Checked after the time is taken, so it adds nothing to it. The text lines must come to
        // 400, one for each of the 100 comments and 300 reference lines, though each text has two
        // lines.
        if (screen._layers.size() != kMarked || screen._feedLines.size() != kMarked + kLines) {
            std::fprintf(stderr, "incomplete state: %lld layers, %lld text lines\n", qlonglong(screen._layers.size()),
                         qlonglong(screen._feedLines.size()));
            return 1;
        }
        ms.push_back(took);
        screen.dispose();
    }
    // The goal is only printed: a slower median does not change the exit code.
    std::printf("joined (%d moves, %d lines, %d marked positions, %lld bytes): frame to applied state "
                "median %.2f ms, 90th percentile %.2f ms, best %.2f ms over %d runs (goal under 30 ms)\n",
                kGameMoves, kLines, kMarked, qlonglong(frame.toUtf8().size()), benchAt(ms, 0.5), benchAt(ms, 0.9),
                benchAt(ms, 0.0), kRuns);
    return 0;
}
