// The reading of a type-A answer of the AI service at its densest (20 candidates, each
// with a 20-move line, at every position) for games of 300, 400 and 1,000 moves, the
// longest game the client takes: the reply's bytes judged, parsed and read into the job's
// records as the sender does (within the budget of that game), in milliseconds of this
// thread's processor time (the median of eleven readings); and the growth of the resident
// memory over the reading of one answer whose records are kept (the peak, as the kernel
// counts it).

#include "bench_rss.h"
#include "bench_time.h"
#include "net/ai/kv_ai_http.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/json/json.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 11;
constexpr int kCands = 20;
constexpr int kLine = 20;
// The goals of the heaviest answer, a 1,000-move game.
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

// The median milliseconds of this thread's processor time `body` takes.
template <class Body>
double medianMs(Body body)
{
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        const qint64 start = benchThreadNs();
        body();
        ms.push_back(double(benchThreadNs() - start) / 1e6);
    }
    return benchMedian(ms);
}

struct Figures {
    double megabytes = 0;
    double ms = 0;
};

Figures measure(int moves)
{
    const Json result = aiBenchResult(moves);
    const Json reply{{"ok", true}, {"job", Json{{"id", 9}, {"type", "A"}, {"status", "done"}, {"result", result}}}};
    http_call::Reply http;
    http.status = 200;
    http.body = kvjson::dumpBytes(reply);

    // The memory first, while the allocator holds nothing it freed from an earlier reading.
    benchResetPeak();
    const double before = benchMegabytes("VmRSS");
    {
        const KvAiAnswer kept = KvAiHttp::jobAnswerOf(http, moves);
        gAiSink += size_t(kept.result ? kept.result->pos.size() : 0);
    }
    const double grown = benchMegabytes("VmHWM") - before;

    const KvAiAnswer check = KvAiHttp::jobAnswerOf(http, moves);
    if (!check.result || check.result->pos.size() != moves || check.result->pos.first().cands.size() != kCands
        || check.result->pos.first().cands.first().pv.size() != kLine) {
        std::printf("%d moves: the answer was not read whole\n", moves);
        return {};
    }
    Figures f;
    f.megabytes = grown;
    f.ms = medianMs([&] {
        const KvAiAnswer answer = KvAiHttp::jobAnswerOf(http, moves);
        gAiSink += size_t(answer.result ? answer.result->pos.size() : 0);
    });
    std::printf("%5d moves, %4.1f MB, %8d values budget: read %7.2f ms, +%.1f MB\n", moves, http.body.size() / 1e6,
                int(kv_ai_bounds::jobReplyValues(moves)), f.ms, grown);
    return f;
}

}  // namespace

int main()
{
    std::printf("type-A answers, every position with %d candidates of %d-move lines (thread CPU, median of %d)\n",
                kCands, kLine, kRuns);
    // The heaviest first, so its memory is measured on a fresh heap.
    const Figures heaviest = measure(1000);
    measure(400);
    const Figures small = measure(300);
    std::printf("1,000 moves: reading %.1f ms (goal under %.0f), memory +%.1f MB (goal under %.0f); "
                "order of growth from 300: %.2f\n",
                heaviest.ms, kGoalMs, heaviest.megabytes, kGoalMb, benchOrder(small.ms, 300, heaviest.ms, 1000));
    return gAiSink == 0 ? 1 : 0;
}
