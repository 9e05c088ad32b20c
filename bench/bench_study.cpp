// The study model on a 300-move game with 500 reference lines: the time per line of its
// move sequence and of the board after it (what a study screen does for every line it
// shows), and the time to read the room's snapshot of that study.

#include "net/study/kentou_session.h"
#include "net/study/study_bounds.h"
#include "util/json/json.h"
#include "util/json/json_bounded.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 19;
constexpr int kGameMoves = 300;
constexpr int kLines = 500;
constexpr int kPasses = 5;

Json benchMove(int colour, int point)
{
    // Point 40 of colour 1 becomes ["B", 2, 2].
    return Json::array({colour == 1 ? "B" : "W", point % kSize, point / kSize});
}

// Moves on distinct points in a random order, black and white in turn.
QList<Json> benchLine(QRandomGenerator& random, int count, int firstColour)
{
    QList<Json> moves;
    // The colour alternates from firstColour: with 2, the first move gets (0 + 2 - 1) % 2 + 1 = 2
    // and the next one 1.
    for (int i = 0; i < count; ++i)
        moves << benchMove((i + firstColour - 1) % 2 + 1, random.bounded(kSize * kSize));
    return moves;
}

// The game, and lines under it: most branch from the game, some from another line.
KentouSession benchStudy()
{
    // One seeded generator feeds the game and the lines, so adding or reordering a draw changes
    // everything drawn after it.
    QRandomGenerator random(20261028);
    KentouSession session(kSize, {}, {}, {});
    QList<int> points(kSize * kSize);
    for (int i = 0; i < points.size(); ++i)
        points[i] = i;
    for (qsizetype i = points.size() - 1; i > 0; --i)
        std::swap(points[i], points[random.bounded(int(i + 1))]);
    for (int i = 0; i < kGameMoves; ++i)
        session.moves << benchMove(i % 2 + 1, points[i % points.size()]);
    for (int i = 0; i < kLines; ++i) {
        // The first ten lines hang on the game, later ones with a chance of three in four. The
        // rest pick a number from 1 to i - 1, as the upper bound is exclusive. Testing i < 10
        // first also keeps that range from being empty.
        const QString parent = i < 10 || random.bounded(4) != 0 ? u"R"_s : u"v"_s + QString::number(random.bounded(1, i));
        const int from = random.bounded(parent == u"R"_s ? kGameMoves : 12);
        // On the game, black is next after an even number of moves: from 4 gives colour 1, from 7
        // gives 2. A line has 5 to 20 moves.
        session.tree.addVariation(parent, benchLine(random, random.bounded(5, 21), from % 2 + 1), from);
    }
    return session;
}

// Takes a copy, so the caller's order stays. With an even count it gives the upper of the two
// middle values: index 10 of 20. The list must not be empty.
double benchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double benchAt(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    // With 2,500 values, a share of 0.9 reads index 2,250. A share of 1.0 would read 2,500, one
    // past the end, so it is held at 2,499, the maximum.
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

}  // namespace

int main()
{
    const KentouSession session = benchStudy();
    std::vector<double> sequenceUs;
    std::vector<double> boardUs;
    std::vector<double> lineUs;
    qint64 sequenceMoves = 0;
    [[maybe_unused]] volatile int sink = 0;
    QElapsedTimer timer;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (const RefNode* node : session.tree.nodes()) {
            // The node without a parent is the root, not a reference line.
            if (!node->parent())
                continue;
            timer.start();
            const std::optional<QList<Json>> sequence = session.variationSequence(node->id());
            const qint64 sequenceNs = timer.nsecsElapsed();
            const QList<int> board = session.boardAt(*sequence);
            // The timer runs on through both steps, so the board's time is a difference: 12 us
            // after the sequence and 30 us after the board give 12, 18 and 30.
            const qint64 lineNs = timer.nsecsElapsed();
            sink = board.value(0);
            sequenceUs.push_back(double(sequenceNs) / 1000.0);
            boardUs.push_back(double(lineNs - sequenceNs) / 1000.0);
            lineUs.push_back(double(lineNs) / 1000.0);
            // Later passes repeat the same sequences, so one pass is enough for the average
            // length.
            if (pass == 0)
                sequenceMoves += sequence->size();
        }
    }
    std::printf("study of %d moves and %d lines, %d passes: %.0f moves per line sequence on average\n", kGameMoves,
                kLines, kPasses, double(sequenceMoves) / kLines);
    std::printf("  variationSequence: median %.1f us\n", benchMedian(sequenceUs));
    std::printf("  boardAt:           median %.1f us\n", benchMedian(boardUs));
    std::printf("  both, per line:    median %.1f us, 90th %.1f us, max %.1f us (goal: under 1000 us)\n",
                benchMedian(lineUs), benchAt(lineUs, 0.9), benchAt(lineUs, 1.0));

    // The room's snapshot of the study, as the link reads it and the screen loads it.
    const Json game{{"size", kSize}, {"moves", Json(session.moves)}};
    Json comments = Json::object();
    // The frame is serialised once, before any timing, so only reading and loading are measured.
    const QByteArray frame = kvjson::dumpBytes(
        Json{{"type", "joined"},
             {"snapshot", {{"game", game}, {"comments", comments}, {"ref_tree", session.tree.toJson()}}}});
    std::vector<double> readMs;
    std::vector<double> loadMs;
    for (int i = 0; i < 20; ++i) {
        timer.start();
        const Json message = kvjson::parseBounded(QByteArrayView(frame), study_bounds::kFrameLimits);
        const qint64 readNs = timer.nsecsElapsed();
        const Json& snapshot = message["snapshot"];
        // Picking the parts out of the message and putting them together for load() counts as load
        // time, not as read time.
        const std::optional<KentouSession> loaded = KentouSession::load(
            Json{{"size", snapshot["game"]["size"]}, {"moves", snapshot["game"]["moves"]},
                 {"comments", snapshot["comments"]}, {"ref_tree", snapshot["ref_tree"]}});
        const qint64 loadNs = timer.nsecsElapsed() - readNs;
        sink = loaded ? int(loaded->tree.nodes().size()) : -1;
        readMs.push_back(double(readNs) / 1e6);
        loadMs.push_back(double(loadNs) / 1e6);
    }
    std::printf("snapshot of %lld bytes: read %.2f ms, load %.2f ms (medians)\n", qint64(frame.size()),
                benchMedian(readMs), benchMedian(loadMs));
    return 0;
}
