/*
 * Turns one JSON element into an OngoingGame by feeding its members one at a time to a reading
 * object that picks a setter by key. fromJson shows the whole path: construct the reading, take
 * each member, then finish. A number field of the wrong kind does not stop the reading; it is
 * noted in _broken, and finish then withholds the whole game.
 */
#include "net/lobby/ongoing_game.h"

#include "net/lobby/lobby_fields.h"
#include "util/json/json.h"

#include <unordered_map>

std::optional<OngoingGame> OngoingGame::fromJson(const Json& element)
{
    OngoingGameReading reading;
    for (auto it = element.begin(); it != element.end(); ++it)
        reading.take(it.key(), it.value());
    return reading.finish();
}

OngoingGameReading::OngoingGameReading()
{
    // The names start as the text "null", so an element without a "black" or "white" member still
    // has something to show; a member that arrives overwrites it.
    _game.black = _game.white = QStringLiteral("null");
}

void OngoingGameReading::take(std::string_view key, const Json& v)
{
    namespace f = lobby_fields;
    using Setter = void (*)(OngoingGameReading&, const Json&);
    // Built once, on the first call, and shared by later readings. The keys are views of string
    // literals, so they outlive the table, and the lambdas capture nothing, which lets them
    // convert to plain function pointers. An unreadable size falls back to 9, the struct's own
    // default. The two connection flags use notFalse to match their default of true, the other
    // flags isTrue. Only handicap, komi, moves and kentou hand _broken to their reader.
    static const std::unordered_map<std::string_view, Setter> setters = {
        {"game", [](OngoingGameReading& r, const Json& v) { r._game.game = f::integerOf(v).value_or(0); }},
        {"black", [](OngoingGameReading& r, const Json& v) { r._game.black = f::nameOf(v); }},
        {"white", [](OngoingGameReading& r, const Json& v) { r._game.white = f::nameOf(v); }},
        {"size", [](OngoingGameReading& r, const Json& v) { r._game.size = f::integerOf(v).value_or(9); }},
        {"observers", [](OngoingGameReading& r, const Json& v) { r._game.observers = f::integerOf(v).value_or(0); }},
        {"black_left", [](OngoingGameReading& r, const Json& v) { r._game.blackLeft = f::isTrue(v); }},
        {"white_left", [](OngoingGameReading& r, const Json& v) { r._game.whiteLeft = f::isTrue(v); }},
        {"black_conn", [](OngoingGameReading& r, const Json& v) { r._game.blackConn = f::notFalse(v); }},
        {"white_conn", [](OngoingGameReading& r, const Json& v) { r._game.whiteConn = f::notFalse(v); }},
        {"black_rank", [](OngoingGameReading& r, const Json& v) { r._game.blackRank = f::textOr(v, {}); }},
        {"white_rank", [](OngoingGameReading& r, const Json& v) { r._game.whiteRank = f::textOr(v, {}); }},
        {"handicap", [](OngoingGameReading& r, const Json& v) { r._game.handicap = f::numberOf(v, r._broken); }},
        {"komi", [](OngoingGameReading& r, const Json& v) { r._game.komi = f::realOf(v, r._broken); }},
        {"time_method", [](OngoingGameReading& r, const Json& v) { r._game.timeMethod = f::textOr(v, {}); }},
        {"moves", [](OngoingGameReading& r, const Json& v) { r._game.moves = f::numberOf(v, r._broken); }},
        {"kentou", [](OngoingGameReading& r, const Json& v) { r._game.kentou = f::numberOf(v, r._broken); }},
        {"black_not_arrived", [](OngoingGameReading& r, const Json& v) { r._game.blackNotArrived = f::isTrue(v); }},
        {"white_not_arrived", [](OngoingGameReading& r, const Json& v) { r._game.whiteNotArrived = f::isTrue(v); }},
        {"event_title", [](OngoingGameReading& r, const Json& v) { r._game.eventTitle = f::textOr(v, {}); }},
        {"finished", [](OngoingGameReading& r, const Json& v) { r._game.finished = f::isTrue(v); }},
        {"black_mark", [](OngoingGameReading& r, const Json& v) { r._game.blackMark = f::textOr(v, {}); }},
        {"white_mark", [](OngoingGameReading& r, const Json& v) { r._game.whiteMark = f::textOr(v, {}); }},
        {"relay_before", [](OngoingGameReading& r, const Json& v) { r._game.relayBefore = f::isTrue(v); }},
        {"you_record", [](OngoingGameReading& r, const Json& v) { r._game.youRecord = f::isTrue(v); }},
    };
    // A key without a setter is passed over and leaves the game as it was.
    if (const auto it = setters.find(key); it != setters.end())
        it->second(*this, v);
}

// Call it once, after the last take: the game is moved out of the reading.
std::optional<OngoingGame> OngoingGameReading::finish()
{
    if (_broken)
        return std::nullopt;
    return std::move(_game);
}
