// The reading of a type-A answer of the AI service for a 300-move game: 300 positions of
// 20 candidates, each with a 20-move line. Milliseconds an answer (the best of seven
// runs): the reply's bytes judged and parsed as the sender does, the job's result read
// into its record, and both together.

#include "bench_best.h"
#include "net/ai/kv_ai_http.h"
#include "util/ai/kv_ai_result.h"
#include "util/json/json.h"

#include <cstdio>

namespace {

constexpr int kRuns = 7;
constexpr int kAnswers = 10;
constexpr int kMoves = 300;
constexpr int kCands = 20;
constexpr int kLine = 20;

std::size_t gAiSink = 0;

Json aiBenchResult()
{
    Json wr = Json::array();
    Json lead = Json::array();
    for (int t = 0; t <= kMoves; ++t) {
        wr.push_back(0.5 + 0.4 * ((t * 37) % 100 - 50) / 50.0);
        lead.push_back(((t * 13) % 400 - 200) / 10.0);
    }
    Json loss = Json::array();
    for (int m = 1; m <= kMoves; ++m)
        loss.push_back(((m * 7) % 20) / 100.0);
    Json pos = Json::array();
    for (int t = 0; t < kMoves; ++t) {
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
    return Json{{"type", "A"}, {"side", "B"}, {"mode", 2}, {"pv_len", kLine}, {"n", kMoves}, {"size", 19},
                {"graph", Json{{"wr", wr}, {"lead", lead}}}, {"loss_wr", loss}, {"loss_lead", loss},
                {"bad", Json::array({45, 112, 201})}, {"good", Json::array({30, 150})},
                {"pos", pos}, {"good_pos", Json::array({Json{{"m", 30}, {"gap", 2.5}}})},
                {"avg", Json{{"B", Json::array({0.8, 0.5, 1.1, 0.7})}, {"W", Json::array({0.9, 0.4, 1.3, 0.6})}}}};
}

}  // namespace

int main()
{
    const Json result = aiBenchResult();
    const Json reply{{"ok", true}, {"job", Json{{"id", 9}, {"type", "A"}, {"status", "done"}, {"result", result}}}};
    http_call::Reply http;
    http.status = 200;
    http.body = kvjson::dumpBytes(reply);

    const double parseUs = benchBestMicroseconds(kRuns, kAnswers, [&] {
        const KvAiAnswer answer = KvAiHttp::answerOf(http);
        gAiSink += answer.ok ? answer.body.size() : 0;
    });
    const double readUs = benchBestMicroseconds(kRuns, kAnswers, [&] {
        const KvAiResult read = KvAiResult::fromJson(result);
        gAiSink += size_t(read.pos.size() + read.pos.last().cands.last().pv.size());
    });
    const double bothUs = benchBestMicroseconds(kRuns, kAnswers, [&] {
        const KvAiAnswer answer = KvAiHttp::answerOf(http);
        const KvAiResult read = KvAiResult::fromJson(answer.body["job"]["result"]);
        gAiSink += size_t(read.pos.size());
    });
    const KvAiResult check = KvAiResult::fromJson(KvAiHttp::answerOf(http).body["job"]["result"]);
    std::printf("type-A answer: %d moves, %d positions x %d candidates x %d-move lines, %.1f MB\n", kMoves,
                int(check.pos.size()), int(check.pos.first().cands.size()), int(check.pos.first().cands.first().pv.size()),
                http.body.size() / 1e6);
    std::printf("judge and parse the reply: %8.2f ms\n", parseUs / 1000);
    std::printf("read the result record:   %8.2f ms\n", readUs / 1000);
    std::printf("both:                     %8.2f ms (goal under 50 ms)\n", bothUs / 1000);
    return gAiSink == 0 ? 1 : 0;
}
