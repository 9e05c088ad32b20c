// The reading of a type-A answer of the AI service at its densest (20 candidates, each
// with a 20-move line, at every position) for games of 300, 400 and 1,000 moves, the
// longest game the client takes: the reply's bytes judged, parsed and read into the job's
// records as the sender does (within the budget of that game, a share a turn of the
// loop), and the records handed to a receiver that lets them go. Per size, as medians of
// eleven readings in this thread's processor time: the longest turn of the loop (between
// 5 ms heartbeats) and the whole reading from the reply to the records handed over; then
// the longest turn and the growth of the resident memory of the first reading, on a heap
// that takes its pages fresh from the system (the peak, as the kernel counts it).

#include "bench_rss.h"
#include "bench_time.h"
#include "bench_turns.h"
#include "bench_wait.h"
#include "net/ai/kv_ai_http.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/json/json.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kRuns = 11;
constexpr int kCands = 20;
constexpr int kLine = 20;
// The goals of the heaviest answer, a 1,000-move game.
constexpr double kGoalTurnMs = 50;
constexpr double kGoalMs = 250;
constexpr double kGoalMb = 150;

std::size_t gAiSink = 0;

Json aiBenchResult(int moves)
{
    Json wr = Json::array();
    Json lead = Json::array();
    for (int t = 0; t <= moves; ++t) {
        wr.push_back(0.5 + 0.4 * ((t * 37) % 100 - 50) / 50.0);
        lead.push_back(((t * 13) % 400 - 200) / 10.0);
    }
    Json loss = Json::array();
    for (int m = 1; m <= moves; ++m)
        loss.push_back(((m * 7) % 20) / 100.0);
    Json pos = Json::array();
    for (int t = 0; t < moves; ++t) {
        Json cands = Json::array();
        for (int c = 0; c < kCands; ++c) {
            Json pv = Json::array();
            for (int s = 0; s < kLine; ++s)
                pv.push_back(Json::array({(t + c + s * 3) % 19, (t * 2 + s) % 19}));
            cands.push_back(Json{{"x", (t + c) % 19}, {"y", (t * 2) % 19}, {"wr", 0.61 - c * 0.01},
                                 {"lead", 3.4 - c * 0.3}, {"visits", 800 - c * 30}, {"pv", pv},
                                 {"d_wr", c * 0.01}, {"d_lead", c * 0.3}});
        }
        pos.push_back(Json{{"t", t}, {"c", t % 2 ? "W" : "B"}, {"actual", Json{{"wr", 0.48}, {"lead", -0.6}}},
                           {"cands", cands}, {"bad", t % 17 == 0}});
    }
    return Json{{"type", "A"}, {"side", "B"}, {"mode", 2}, {"pv_len", kLine}, {"n", moves}, {"size", 19},
                {"graph", Json{{"wr", wr}, {"lead", lead}}}, {"loss_wr", loss}, {"loss_lead", loss},
                {"bad", Json::array({45, 112, 201})}, {"good", Json::array({30, 150})},
                {"pos", pos}, {"good_pos", Json::array({Json{{"m", 30}, {"gap", 2.5}}})},
                {"avg", Json{{"B", Json::array({0.8, 0.5, 1.1, 0.7})}, {"W", Json::array({0.9, 0.4, 1.3, 0.6})}}}};
}

struct Figures {
    double longestMs = 0;
    double ms = 0;
    double megabytes = 0;
    double firstLongestMs = 0;
};

// One reading of `http` for a game of `moves` moves as the board has it done: the longest
// turn, the whole reading and the growth of the memory; none when the answer was not read
// whole.
std::optional<Figures> readOnce(const http_call::Reply& http, int moves)
{
    QObject receiver;
    bool whole = false;
    bool handed = false;
    BenchTurns turns;
    const qint64 start = benchThreadNs();
    KvAiHttp::jobAnswerOf(http, moves, &receiver).onDone(&receiver, [&](const Outcome<KvAiAnswer>& outcome) {
        // The records are checked, then let go with the answer.
        const std::optional<KvAiResult>& result = outcome.ok() ? outcome.value().result : std::nullopt;
        whole = result && result->pos.size() == moves && result->pos.first().cands.size() == kCands
            && result->pos.first().cands.first().pv.size() == kLine;
        gAiSink += size_t(whole);
        handed = true;
    });
    if (!benchWait([&] { return handed; }, 60'000) || !whole)
        return std::nullopt;
    return Figures{turns.longestMs(), double(benchThreadNs() - start) / 1e6, turns.growthMb()};
}

Figures measure(int moves)
{
    const Json result = aiBenchResult(moves);
    const Json reply{{"ok", true}, {"job", Json{{"id", 9}, {"type", "A"}, {"status", "done"}, {"result", result}}}};
    http_call::Reply http;
    http.status = 200;
    http.body = kvjson::dumpBytes(reply);

    std::vector<double> longest, total;
    Figures first;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<Figures> once = readOnce(http, moves);
        if (!once) {
            std::printf("%d moves: the answer was not read whole\n", moves);
            return {};
        }
        // The first, while the allocator holds nothing it freed from an earlier reading.
        if (run == 0)
            first = *once;
        longest.push_back(once->longestMs);
        total.push_back(once->ms);
    }
    const Figures f{benchMedian(longest), benchMedian(total), first.megabytes, first.longestMs};
    std::printf("%5d moves, %4.1f MB, %8d values budget: longest turn %6.2f ms, whole reading %7.2f ms; "
                "first reading: longest turn %6.2f ms, +%.1f MB\n",
                moves, http.body.size() / 1e6, int(kv_ai_bounds::jobReplyValues(moves)), f.longestMs, f.ms,
                f.firstLongestMs, f.megabytes);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("type-A answers, every position with %d candidates of %d-move lines (thread CPU, median of %d)\n",
                kCands, kLine, kRuns);
    // The heaviest first, so its memory is measured on a fresh heap.
    const Figures heaviest = measure(1000);
    measure(400);
    const Figures small = measure(300);
    std::printf("1,000 moves: longest turn %.1f ms (goal at most %.0f; first reading %.1f ms), whole reading %.1f ms "
                "(goal under %.0f), memory +%.1f MB (goal under %.0f); order of growth of the reading from 300: %.2f\n",
                heaviest.longestMs, kGoalTurnMs, heaviest.firstLongestMs, heaviest.ms, kGoalMs, heaviest.megabytes,
                kGoalMb, benchOrder(small.ms, 300, heaviest.ms, 1000));
    return gAiSink == 0 ? 1 : 0;
}
