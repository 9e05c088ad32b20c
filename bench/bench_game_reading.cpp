// The reading of one game link "update" alone, without the socket, in microseconds a
// message (the best of seven runs): the dispatcher's one-pass reading into a GameState
// against the whole-tree reading it replaced, and the JSON scanning under each, for the
// update of bench_game_link with and without its 120 archived moves.

#include "bench_best.h"
#include "game_update_frame.h"
#include "net/game/game_inbound.h"
#include "util/json/json.h"
#include "util/json/json_scan.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kRuns = 7;
constexpr int kMessages = 5'000;

// Takes every event of the parser and does nothing with it.
class IdleHandler final : public nlohmann::json_sax<Json> {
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

template <class Body>
double microsecondsEach(Body body)
{
    return benchBestMicroseconds(kRuns, kMessages, body);
}

void measure(bool withArchive)
{
    const QByteArray frame = benchUpdateFrame(1, withArchive).toUtf8();
    const QByteArrayView text(frame);
    std::printf("update %s the archived moves (%lld bytes):\n", withArchive ? "with" : "without",
                qlonglong(frame.size()));
    std::printf("  library's event parser alone:  %6.1f µs\n", microsecondsEach([&] {
                    IdleHandler idle;
                    gReadingSink += Json::sax_parse(frame.constData(), frame.constData() + frame.size(), &idle);
                }));
    std::printf("  one-pass reader alone:         %6.1f µs\n", microsecondsEach([&] {
                    IdleHandler idle;
                    gReadingSink += std::size_t(kvjson::scan(text, idle));
                }));
    std::printf("  whole tree, then GameState:    %6.1f µs\n", microsecondsEach([&] {
                    Json message = kvjson::parse(text);
                    gReadingSink += std::size_t(GameState::fromJson(std::move(message["state"]))->board.size());
                }));
    std::printf("  one pass into GameState:       %6.1f µs\n", microsecondsEach([&] {
                    GameInbound inbound = GameInbound::read(text, 64);
                    gReadingSink += std::size_t(inbound.takeState()->board.size());
                }));
}

}  // namespace

int main()
{
    measure(true);
    measure(false);
    std::printf("(%zu)\n", gReadingSink);
    return 0;
}
