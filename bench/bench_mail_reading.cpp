// The reading of correspondence replies from their bodies, in microseconds a reply (the
// best of seven runs): a 19 × 19 snapshot in the middle of its endgame, and a game view
// whose history holds 400 moves, each parsed and read into its record.

#include "bench_best.h"
#include "net/mail/mail_game_view.h"
#include "net/mail/mail_snapshot.h"
#include "util/json/json.h"

#include <cstdio>

namespace {

constexpr int kRuns = 7;
constexpr int kReplies = 2'000;
constexpr int kSize = 19;

// Each timed body adds something it read to this sum, so the optimiser cannot drop the parsing as
// unused; main turns the total into the exit code.
std::size_t gMailSink = 0;

// Board points as flat indices below 361, `step` apart: points(4, 11) gives 0, 11, 22, 33. The
// remainder would wrap a longer list round the board; none of the calls here reaches that far.
Json points(int count, int step)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back((i * step) % (kSize * kSize));
    return list;
}

// The stones and moves are filler that follows no rules of play; what counts is the amount to
// read. `historyMoves` sets both the "moves" number and the length of the history, passes
// included.
Json snapshotJson(int historyMoves)
{
    Json board = Json::array();
    for (int i = 0; i < kSize * kSize; ++i)
        board.push_back(i % 3);
    Json history = Json::array();
    for (int i = 0; i < historyMoves; ++i) {
        // Every fiftieth entry is a pass and carries no x or y: 60 moves hold one (i = 49), 400
        // hold eight. Past 361 moves the points start over, i = 361 giving x 0, y 0.
        if (i % 50 == 49)
            history.push_back(Json{{"pass", true}, {"color", 1 + i % 2}});
        else
            history.push_back(Json{{"color", 1 + i % 2}, {"x", i % kSize}, {"y", (i / kSize) % kSize}});
    }
    Json side{{"main", 259'200}, {"periods", 3}};
    // Used for both "calc" and "proposal_view". With the top-level board and the one under
    // "three_set_figs", a reply carries the 361 points four times.
    Json view{{"board", board}, {"seki", points(6, 7)}, {"dead", points(24, 5)}, {"dame_left", 3}};
    Json endgame{{"eg_state", "calculated"}, {"scene", "共同終局案作成"}, {"dead", points(24, 5)},
                 {"inserted", points(4, 11)}, {"calc_pressed", Json::array({1, 2})},
                 {"calc", view}, {"proposal_view", view}, {"window_key", Json::array({"eg", 3})},
                 {"three_set_figs", Json{{"black", Json{{"board", board}, {"dead", points(24, 5)}}}}}};
    return Json{{"size", kSize},
                {"komi", 6.5},
                {"turn", 1},
                {"moves", historyMoves},
                {"board", board},
                {"status", "negotiation"},
                {"result", nullptr},
                {"captures", Json{{"1", 12}, {"2", 9}}},
                {"clock", Json{{"black", side}, {"white", side}, {"consider_sec", 86'400}, {"time_method", "mochi"}}},
                {"time", Json{{"black", 259'200}, {"white", 259'200}}},
                {"ko", -1},
                {"endgame", endgame},
                {"history", history}};
}

template <class Body>
double microsecondsEach(Body body)
{
    return benchBestMicroseconds(kRuns, kReplies, body);
}

}  // namespace

int main()
{
    // Both bodies are turned into bytes before any timing, so the figures cover parsing and
    // reading but not the building.
    const QByteArray snapshot = kvjson::dumpBytes(Json{{"ok", true}, {"snapshot", snapshotJson(60)}});
    Json view = Json{{"ok", true}, {"snapshot", snapshotJson(400)}};
    view["names"] = Json{{"1", "太郎"}, {"2", "次郎"}};
    view["ranks"] = Json{{"black", 30}, {"white", 28}, {"black_label", "初段"}, {"white_label", "二級"}};
    view["s_time"] = "2025-03-07 10:00:00";
    view["kind"] = "ranking";
    view["reader_color"] = 1;
    const QByteArray viewBody = kvjson::dumpBytes(view);

    std::printf("19 x 19 snapshot (%lld bytes): %7.1f µs\n", qlonglong(snapshot.size()), microsecondsEach([&] {
                    const Json reply = kvjson::parse(QByteArrayView(snapshot));
                    gMailSink += std::size_t(MailSnapshot::fromJson(reply["snapshot"])->board.size());
                }));
    std::printf("game view, 400 moves (%lld bytes): %7.1f µs\n", qlonglong(viewBody.size()), microsecondsEach([&] {
                    const Json reply = kvjson::parse(QByteArrayView(viewBody));
                    gMailSink += std::size_t(MailGameView::fromJson(reply)->snapshot.history.size());
                }));
    // The bool becomes the exit code: 0 when something was read, 1 when the sum stayed zero.
    return gMailSink == 0;
}
