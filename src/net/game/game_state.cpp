/*
 * Builds a GameState from the server's JSON, one key at a time. A table pairs key names with small
 * readers, and GameStateReading finds the reader for the current key and collects the fields. A
 * whole JSON object goes through the same key, value and finish steps as a reader that streams its
 * entries, so both follow the same rules. Readers share one readable flag: most odd values fall
 * back to a default or none, but a few make finish refuse the whole state. A key must be announced
 * before its value, because the value is handled by the key last named.
 */
#include "net/game/game_state.h"

#include "net/game/game_bounds.h"
#include "net/game/state_fields.h"
#include "util/text/code_points.h"
#include "util/text/num_read.h"

#include <string_view>
#include <unordered_map>

namespace {

// Main seconds, periods and the unlimited flag of one side of the "clock" object.
int ckMain(const StateFields& clock, const char* side)
{
    return clock.in(side).lenientInt("main", 0);
}

int ckPeriods(const StateFields& clock, const char* side)
{
    return clock.in(side).lenientInt("periods", 0);
}

bool ckUnlimited(const StateFields& clock, const char* side)
{
    // The nesting is the other way round from the times: the flag is at unlimited.black, the main
    // time at black.main.
    return clock.in("unlimited").flag(side);
}

// Reads one side of "presence"; false when it is an object that cannot be read.
bool statePresenceOf(const StateFields& presence, const char* side, std::optional<PresenceInfo>& out)
{
    const Json* value = presence.value(side);
    // A missing side, or one that is not an object, leaves the presence as it was and does not
    // spoil the state.
    if (!value || !value->is_object())
        return true;
    out = PresenceInfo::fromJson(*value);
    return out.has_value();
}

std::optional<PlayerInfo> statePlayerOf(const StateFields& players, const char* side)
{
    // Unlike presence, a side that is not an object simply gives no player and never fails the
    // state.
    const Json* value = players.value(side);
    return value && value->is_object() ? std::optional(PlayerInfo::fromJson(*value)) : std::nullopt;
}

std::optional<QString> condsText(const std::optional<Json>& conds, const char* key)
{
    const Json* value = conds ? kvjson::member(*conds, key) : nullptr;
    // An empty text counts as none, so callers need only test whether there is a value.
    if (!value || !value->is_string() || value->get_ref<const Json::string_t&>().empty())
        return std::nullopt;
    return kvjson::textForm(*value);
}

// Each key of the state and the fields it gives. A reader looks at its own key only, so
// it reads the same from the whole state and from that member alone; it answers false
// when the value makes the whole state unreadable (strict reads clear the shared flag).
// The board and the archived moves are the reading's own; the one-pass reader hands
// them, and the observers, over entry by entry.
struct StateKeyReader {
    // Also the name stateKeyIndex looks up. The lookup keeps a view of these characters, so they
    // must live as long as the program, as literals do.
    const char* key;
    bool (*read)(GameState& g, const StateFields& s);
};

// An entry's position is its key's index and, shifted, its bit in _seen. The form (assignment,
// true) stores the field and answers that the state is still readable. A reader runs only when its
// key comes, so a key left out keeps the default in GameState; the fallbacks here serve a key
// whose value cannot be used.
const StateKeyReader kStateKeyReaders[] = {
    {"size", [](GameState& g, const StateFields& s) { return (g.size = s.lenientInt("size", 9), true); }},
    {"turn", [](GameState& g, const StateFields& s) { return (g.turn = s.lenientInt("turn", 1), true); }},
    {"status",
     [](GameState& g, const StateFields& s) { return (g.status = s.strictText("status").value_or(g.status), true); }},
    {"cap_black", [](GameState& g, const StateFields& s) { return (g.capBlack = s.lenientInt("cap_black", 0), true); }},
    {"cap_white", [](GameState& g, const StateFields& s) { return (g.capWhite = s.lenientInt("cap_white", 0), true); }},
    {"result", [](GameState& g, const StateFields& s) { return (g.result = s.strictObject("result"), true); }},
    {"endgame",
     [](GameState& g, const StateFields& s) {
         // No endgame object is normal and passes; one that is there but cannot be read fails the
         // whole state, so that play does not go on from half an endgame.
         const Json* endgame = s.value("endgame");
         if (!endgame || !endgame->is_object())
             return true;
         g.endgame = EndgameSnapshot::fromJson(*endgame);
         return g.endgame.has_value();
     }},
    {"clock",
     [](GameState& g, const StateFields& s) {
         const StateFields clock = s.in("clock");
         g.blackMain = ckMain(clock, "black");
         g.whiteMain = ckMain(clock, "white");
         g.blackPeriods = ckPeriods(clock, "black");
         g.whitePeriods = ckPeriods(clock, "white");
         g.periodSec = clock.lenientInt("period_sec", 0);
         g.extraSec = clock.lenientInt("extra_sec", 0);
         g.blackUnlimited = ckUnlimited(clock, "black");
         g.whiteUnlimited = ckUnlimited(clock, "white");
         return true;
     }},
    {"move_no", [](GameState& g, const StateFields& s) { return (g.moveNo = s.lenientInt("move_no", 0), true); }},
    {"komi",
     [](GameState& g, const StateFields& s) {
         const Json* komi = s.value("komi");
         if (!komi)
             return true;
         // A komi that is present but not a number is refused, not replaced by a default.
         if (!komi->is_number())
             return false;
         g.komi = *komi;
         return true;
     }},
    {"handicap", [](GameState& g, const StateFields& s) { return (g.handicap = s.lenientInt("handicap", 0), true); }},
    {"time_method",
     [](GameState& g, const StateFields& s) { return (g.timeMethod = s.text("time_method", g.timeMethod), true); }},
    {"room",
     [](GameState& g, const StateFields& s) {
         // A room that is not a number is passed over and the state stays readable, unlike a bad
         // komi.
         if (const Json* room = s.value("room"); room && room->is_number())
             g.room = s.lenientIntOrNone("room");
         return true;
     }},
    {"conds", [](GameState& g, const StateFields& s) { return (g.conds = s.objectOrNone("conds"), true); }},
    {"players",
     [](GameState& g, const StateFields& s) {
         const StateFields players = s.in("players");
         g.blackPlayer = statePlayerOf(players, "black");
         g.whitePlayer = statePlayerOf(players, "white");
         return true;
     }},
    {"presence",
     [](GameState& g, const StateFields& s) {
         const StateFields presence = s.in("presence");
         // An unreadable black side stops the reading before white's; the state is refused then
         // anyway.
         return statePresenceOf(presence, "black", g.blackPresence)
             && statePresenceOf(presence, "white", g.whitePresence);
     }},
    {"observers",
     [](GameState& g, const StateFields& s) {
         // Over the bound, no observer is taken and the state still stands. Entries are appended,
         // so reading this key twice would add the list to itself; key() tells its caller of a
         // repeat.
         if (const Json* observers = s.value("observers");
             observers && observers->is_array() && observers->size() <= std::size_t(game_bounds::kWatchers))
             for (const Json& entry : *observers)
                 if (entry.is_object())
                     g.observers.append(PlayerInfo::fromJson(entry));
         return true;
     }},
    {"start",
     [](GameState& g, const StateFields& s) {
         const StateFields start = s.in("start");
         // A list longer than there are sides is ignored whole. The integer test comes before the
         // dereference, so fractions and texts are skipped.
         if (const Json* pressed = start.value("pressed");
             pressed && pressed->is_array() && pressed->size() <= std::size_t(game_bounds::kSides))
             for (const Json& entry : *pressed)
                 if (entry.is_number_integer())
                     g.startPressed.append(*StateFields::truncatedInt(entry));
         g.startRemain = start.numberOrNone("remain");
         g.startEnabled = start.strictBool("enabled");
         g.startWhy = start.strictText("why");
         // The text is cut to its bound here, so whoever shows it can count on a limited length.
         if (g.startWhy)
             g.startWhy = code_points::cut(*g.startWhy, game_bounds::kNoticeChars);
         g.startGraceRemain = start.numberOrNone("grace_remain");
         return true;
     }},
    {"setup_remain", [](GameState& g, const StateFields& s) { return (g.setupRemain = s.numberOrNone("setup_remain"), true); }},
    {"repeat", [](GameState& g, const StateFields& s) { return (g.repeatCount = s.in("repeat").number("count", 0), true); }},
    {"no_result_offer",
     [](GameState& g, const StateFields& s) { return (g.noResultOffer = s.lenientIntOrNone("no_result_offer"), true); }},
    {"late",
     [](GameState& g, const StateFields& s) {
         const Json* late = s.value("late");
         // Records that the object was there at all: the two fields below read as none and false
         // both when it is missing and when it is empty.
         g.hasLate = late && late->is_object();
         g.lateStartRemain = s.in("late").numberOrNone("start_remain");
         g.lateWaiting = s.in("late").flag("waiting");
         return true;
     }},
    {"event_title",
     [](GameState& g, const StateFields& s) {
         g.eventTitle = s.strictText("event_title");
         if (g.eventTitle)
             g.eventTitle = code_points::cut(*g.eventTitle, game_bounds::kTitleChars);
         return true;
     }},
    {"relay",
     [](GameState& g, const StateFields& s) {
         const Json* relayValue = s.value("relay");
         // Any object makes the game a relay, even an empty one. The fields below are read in
         // either case and take their fallbacks when there is none.
         g.isRelay = relayValue && relayValue->is_object();
         const StateFields relay = s.in("relay");
         g.relayPaused = relay.flag("paused");
         g.relayTurnElapsed = relay.lenientIntOrNone("turn_elapsed");
         g.relayRec = relay.flag("rec");
         g.relayPeriodsMax = relay.lenientInt("periods_max", 0);
         // Over the bound no actor is taken; an entry that does not read as an integer is skipped,
         // and a huge one is clamped to the int range.
         if (const Json* actors = relay.value("actors");
             actors && actors->is_array() && actors->size() <= std::size_t(game_bounds::kSides))
             for (const Json& entry : *actors)
                 if (const auto colour = num_read::asIntOrNull(entry))
                     g.relayActors.append(StateFields::clampToInt(*colour));
         g.relayRecPending = relay.objectOrNone("rec_pending");
         g.relayRecChecking = relay.flag("rec_checking");
         g.relayReopens = relay.lenientInt("reopens", 0);
         g.relayBlackMainMs = relay.in("main_ms").lenientInt64OrNone("black");
         g.relayWhiteMainMs = relay.in("main_ms").lenientInt64OrNone("white");
         g.relayPausedMs = relay.lenientInt64OrNone("paused_ms");
         g.relayStopUndo = relay.flag("stop_undo");
         // relayValue may be null, so it is followed only once isRelay has shown that it points to
         // an object.
         g.relayLastPass = g.isRelay ? GameState::relayLastPassOf(*relayValue) : std::nullopt;
         return true;
     }},
};

// The keys the reading takes as whole values, by name; the board and the archived moves
// come apart.
enum : int { kStateArchiveKey = -3, kStateBoardKey = -2, kStateOtherKey = -1 };
// The shift is the index plus 3: the archive has bit 0, the board bit 1, and the first table key
// bit 3. A table of N keys ends at bit N + 2, so more than 61 entries would not fit in the 64-bit
// mask.
static_assert(std::size(kStateKeyReaders) - kStateArchiveKey <= 64, "one bit a key");

int stateKeyIndex(std::string_view key)
{
    // Built once, on the first call, from the table itself, so a new table entry needs no change
    // here.
    static const std::unordered_map<std::string_view, int> indices = [] {
        std::unordered_map<std::string_view, int> map;
        for (int i = 0; i < int(std::size(kStateKeyReaders)); ++i)
            map.emplace(kStateKeyReaders[i].key, i);
        map.emplace("board", kStateBoardKey);
        map.emplace("archive_moves", kStateArchiveKey);
        return map;
    }();
    const auto it = indices.find(key);
    // An unknown name is no error: its value is skipped, and a server may send keys this program
    // does not read.
    return it == indices.end() ? kStateOtherKey : it->second;
}

}  // namespace

std::optional<GameState> GameState::fromJson(const Json& state)
{
    if (!state.is_object())
        return std::nullopt;
    GameStateReading reading;
    for (auto it = state.begin(); it != state.end(); ++it) {
        // The answer is not needed here, since a parsed object holds each name once.
        reading.key(it.key());
        reading.value(it.value());
    }
    return reading.finish();
}

bool GameState::isNhk() const
{
    // The game's conditions come before the state's own field. If they name another method, the
    // answer is false even when timeMethod is "nhk"; the field decides only when they name none or
    // null.
    const Json* method = conds ? kvjson::member(*conds, "time_method") : nullptr;
    if (method && !method->is_null())
        return kvjson::textForm(*method) == QLatin1String("nhk");
    return timeMethod == QLatin1String("nhk");
}

std::optional<QString> GameState::lessonPro() const
{
    return condsText(conds, "lesson_pro");
}

std::optional<QString> GameState::reviewStance() const
{
    return condsText(conds, "review_stance");
}

int GameState::stoneAt(int x, int y) const
{
    // Both coordinates are checked before they are joined into one index. Otherwise x 9 on a board
    // of 9 would give index 9, the first point of the next row.
    if (x < 0 || y < 0 || x >= size || y >= size)
        return 0;
    return stoneAt(qint64(x) + qint64(size) * qint64(y));
}

int GameState::stoneAt(qint64 index) const
{
    // Size and board come from separate keys and may disagree, so the index is checked against the
    // list itself; beyond it the point reads as empty.
    return index >= 0 && index < board.size() ? board[qsizetype(index)] : 0;
}

std::optional<int> GameState::relayLastPassOf(const Json& relay)
{
    // A flag of its own, so that this read leaves the readability of any state alone.
    bool readable = true;
    const std::optional<int> colour = StateFields(relay, readable).lenientIntOrNone("last_pass");
    // Only black (1) or white (2) can have passed last; any other number reads as none.
    return colour == 1 || colour == 2 ? colour : std::nullopt;
}

bool GameStateReading::key(std::string_view key)
{
    // Set for unknown and repeated keys too, so that the value that follows is not given to the
    // key before it.
    _index = stateKeyIndex(key);
    if (_index == kStateOtherKey)
        return true;
    // "board" has index -2 and so bit 1, "size" index 0 and so bit 3.
    const quint64 bit = quint64(1) << (_index - kStateArchiveKey);
    const bool first = (_seen & bit) == 0;
    _seen |= bit;
    // False tells the caller that the key has come before in this state. Unknown keys leave no bit
    // and answer true each time.
    return first;
}

void GameStateReading::value(const Json& value)
{
    switch (_index) {
    case kStateOtherKey:
        return;
    case kStateBoardKey: {
        const StateFields s("board", value, _readable);
        _hasBoard = s.value("board") != nullptr;
        // A list that fails the strict read leaves an empty board here, and the flag it clears
        // makes finish refuse the state.
        _state.board = s.strictIntList("board").value_or(QList<int>());
        return;
    }
    case kStateArchiveKey:
        // Too long a list, or a value that is no list, is left out without failing the state: the
        // archive is optional, the board is not.
        if (value.is_array() && value.size() <= std::size_t(game_bounds::kGameMoves)) {
            for (const Json& entry : value)
                _state.archiveMoves.append(entry);
        }
        return;
    default: {
        const StateKeyReader& reader = kStateKeyReaders[_index];
        // A reader can fail by its answer or through the shared flag. The flag only goes from true
        // to false here, so a later good key cannot make up for a bad one.
        if (!reader.read(_state, StateFields(reader.key, value, _readable)))
            _readable = false;
        return;
    }
    }
}

void GameStateReading::board(std::optional<QList<int>> entries)
{
    _hasBoard = true;
    // The way in for a board already read entry by entry. None, or more entries than the largest
    // board has points, refuses the state, whereas too many observers only leave the list empty.
    if (entries && entries->size() <= game_bounds::kBoardPoints)
        _state.board = std::move(*entries);
    else
        _readable = false;
}

void GameStateReading::observers(const QList<PlayerInfo>& observers)
{
    // More watchers than a game has: none are taken.
    if (observers.size() <= game_bounds::kWatchers)
        _state.observers = observers;
}

std::optional<GameState> GameStateReading::finish()
{
    // The board is the one key a state cannot do without.
    if (!_hasBoard || !_readable)
        return std::nullopt;
    // Checked again because moves handed over one by one do not pass the check in value(). Over
    // the bound the whole archive is dropped, since a list cut short would look like a complete
    // game.
    if (_state.archiveMoves.size() > game_bounds::kGameMoves)
        _state.archiveMoves = ArchivedMoves();
    // The state is moved out, so a reading gives its result once and is then spent.
    return std::move(_state);
}
