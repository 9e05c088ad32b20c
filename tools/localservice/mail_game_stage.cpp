// What tests set on a correspondence game before a screen reads it.
#include "localservice/mail_games.h"

#include "util/async/clock.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStageMaxSize = 25;

// Anything but an integer counts as not given, so the callers keep the old value. The clamp makes
// the narrowing to int harmless: 5,000,000,000 becomes 1,000,000,000.
std::optional<int> stageInt(const Json& object, const char* key)
{
    const Json* v = kvjson::member(object, key);
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return int(std::clamp<qint64>(v->get<qint64>(), -1'000'000'000, 1'000'000'000));
}

}  // namespace

// Applies the fields in a fixed order, each step building on the ones before: size, board, komi,
// moves, captures, clock, result, status. An unknown game, or fields that are not an object,
// change nothing.
bool MailGames::stage(qint64 gameId, const Json& fields)
{
    const auto it = _games.find(gameId);
    if (it == _games.end() || !fields.is_object())
        return false;
    // The work is done on a copy that is written back at the very end, so a field refused halfway
    // leaves the stored game as it was.
    Game game = *it;
    // A new size empties the board and the ko point, whose flat index belongs to the old width. It
    // comes before "board", which must then have size × size cells: 81 for size 9.
    if (const Json* size = kvjson::member(fields, "size")) {
        if (!size->is_number_integer() || size->get<qint64>() < 2 || size->get<qint64>() > kStageMaxSize)
            return false;
        game.size = size->get<int>();
        game.board = QList<int>(game.size * game.size, 0);
        game.ko = -1;
    }
    if (const Json* board = kvjson::member(fields, "board")) {
        if (!board->is_array() || board->size() != std::size_t(game.size * game.size))
            return false;
        QList<int> cells;
        for (const Json& cell : *board) {
            if (!cell.is_number_integer() || cell.get<qint64>() < 0 || cell.get<qint64>() > 2)
                return false;
            cells.append(cell.get<int>());
        }
        game.board = cells;
    }
    if (const Json* komi = kvjson::member(fields, "komi")) {
        if (!komi->is_number())
            return false;
        game.komi = komi->get<double>();
    }
    if (const Json* moves = kvjson::member(fields, "moves")) {
        if (!moves->is_array())
            return false;
        // The moves go through the ordinary rules, colours taking turns from the side now to move,
        // and [-1, -1] is a pass. Two passes in a row open the negotiation here too. The events
        // are dropped, and neither thinking time nor anticipation lines come into play.
        Json events = Json::array();
        for (const Json& point : *moves) {
            if (!point.is_array() || point.size() != 2 || !point[0].is_number_integer() || !point[1].is_number_integer())
                return false;
            if (!_play(game, game.turn, Pt{point[0].get<int>(), point[1].get<int>()}, false, events))
                return false;
        }
    }
    // Read after the moves, so counts given here replace those the moves' captures added up to.
    if (const Json* captures = kvjson::member(fields, "captures")) {
        for (int c : {1, 2})
            if (const std::optional<int> n = stageInt(*captures, c == 1 ? "1" : "2"))
                game.captures[c] = *n;
    }
    if (const Json* clock = kvjson::member(fields, "clock")) {
        for (int c : {1, 2}) {
            const Json* side = kvjson::member(*clock, c == 1 ? "black" : "white");
            if (!side)
                continue;
            game.main[c] = stageInt(*side, "main").value_or(game.main[c]);
            game.periods[c] = stageInt(*side, "periods").value_or(game.periods[c]);
        }
        game.considerSec = stageInt(*clock, "consider_sec").value_or(game.considerSec);
        if (const std::optional<int> extra = stageInt(*clock, "extra_sec"))
            game.extraSec = extra;
        game.timeMethod = kvjson::stringOr(*clock, "time_method", game.timeMethod);
    }
    if (const Json* result = kvjson::member(fields, "result"))
        game.result = *result;
    if (const Json* status = kvjson::member(fields, "status")) {
        const QString s = status->is_string() ? kvjson::toQString(status->get<std::string>()) : QString();
        if (s != u"playing"_s && s != u"negotiation"_s && s != u"finished"_s)
            return false;
        // The table is set up just on entering the negotiation, from the board, komi and captures
        // staged above. Where the staged moves already ended in two passes, the status matches and
        // the table stays as _play() began it.
        if (s == u"negotiation"_s && game.status != s)
            game.endgame.begin(game.board, game.size, game.komi, game.captures[1], game.captures[2], false);
        if (s == u"finished"_s && game.status != s)
            game.endTime = Clock::current().now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        game.status = s;
    }
    *it = game;
    return true;
}
