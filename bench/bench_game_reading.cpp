// The reading of game link "update" messages alone, without the socket, in microseconds a
// message (the best of seven runs), for games of 120, 300 and 3,000 moves whose updates
// each archive one move more: the link's reading of the frames one after another into
// GameStates, against the whole-tree reading of one frame, and the JSON scanning under
// each; then the same without the archived moves.

#include "bench_best.h"
#include "game_update_frame.h"
#include "net/game/game_inbound.h"
#include "util/json/json.h"
#include "util/json/json_scan.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kReadingRuns = 7;
constexpr int kReadingMessages = 2'000;

// Takes every event of the parser and does nothing with it.
class IdleHandler final : public kvjson::ScanHandler {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool key(string_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

std::size_t gReadingSink = 0;

// `body` reads message i; the best run's time a message.
template <class Body>
double microsecondsEach(Body body)
{
    // Message i of the run, from 1.
    int i = 0;
    return benchBestMicroseconds(kReadingRuns, kReadingMessages, [&] { body(i++ % kReadingMessages + 1); });
}

void measure(bool withArchive)
{
    std::printf("updates %s the archived moves, µs a message:\n", withArchive ? "with" : "without");
    std::printf("%8s %9s | %12s %12s | %12s %12s\n", "moves", "bytes", "library scan", "one-pass", "whole tree",
                "link's read");
    const std::vector<int> games = withArchive ? std::vector<int>{120, 300, 3000} : std::vector<int>{120};
    for (const int moves : games) {
        const BenchGameUpdates updates(moves, 100, withArchive);
        std::vector<QString> frames;
        for (int i = 1; i <= kReadingMessages; ++i)
            frames.push_back(updates.frame(i));
        const QByteArray first = frames.front().toUtf8();
        const double library = microsecondsEach([&](int) {
            IdleHandler idle;
            gReadingSink += Json::sax_parse(first.constData(), first.constData() + first.size(), &idle);
        });
        const double scanned = microsecondsEach([&](int) {
            IdleHandler idle;
            gReadingSink += std::size_t(kvjson::scan(frames.front(), idle));
        });
        const double tree = microsecondsEach([&](int) {
            Json message = kvjson::parse(QByteArrayView(first));
            gReadingSink += std::size_t(GameState::fromJson(std::move(message["state"]))->board.size());
        });
        SeenUpdate seen;
        const double link = microsecondsEach([&](int i) {
            GameInbound inbound = GameInbound::read(frames[std::size_t(i - 1)], 64, &seen);
            gReadingSink += std::size_t(inbound.takeState()->archiveMoves.size());
        });
        std::printf("%8d %9lld | %12.1f %12.1f | %12.1f %12.1f\n", moves, qlonglong(first.size()), library, scanned,
                    tree, link);
    }
}

}  // namespace

int main()
{
    measure(true);
    measure(false);
    std::printf("(%zu)\n", gReadingSink);
    return 0;
}
