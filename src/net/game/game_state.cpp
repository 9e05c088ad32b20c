#include "net/game/game_state.h"

#include "net/game/state_fields.h"
#include "util/text/num_read.h"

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
    return clock.in("unlimited").flag(side);
}

// Reads one side of "presence"; false when it is an object that cannot be read.
bool statePresenceOf(const StateFields& presence, const char* side, std::optional<PresenceInfo>& out)
{
    const Json* value = presence.value(side);
    if (!value || !value->is_object())
        return true;
    out = PresenceInfo::fromJson(*value);
    return out.has_value();
}

std::optional<PlayerInfo> statePlayerOf(const StateFields& players, const char* side)
{
    const Json* value = players.value(side);
    return value && value->is_object() ? std::optional(PlayerInfo::fromJson(*value)) : std::nullopt;
}

std::optional<QString> condsText(const std::optional<Json>& conds, const char* key)
{
    const Json* value = conds ? kvjson::member(*conds, key) : nullptr;
    if (!value || !value->is_string() || value->get_ref<const Json::string_t&>().empty())
        return std::nullopt;
    return kvjson::textForm(*value);
}

}  // namespace

std::optional<GameState> GameState::fromJson(const Json& state)
{
    return fromJson(Json(state));
}

std::optional<GameState> GameState::fromJson(Json&& state)
{
    bool readable = true;
    const StateFields s(state, readable);
    GameState g;
    if (!s.value("board"))
        return std::nullopt;
    g.board = s.strictIntList("board").value_or(QList<int>());
    g.size = s.lenientInt("size", 9);
    g.turn = s.lenientInt("turn", 1);
    g.status = s.strictText("status").value_or(g.status);
    g.capBlack = s.lenientInt("cap_black", 0);
    g.capWhite = s.lenientInt("cap_white", 0);
    g.result = s.strictObject("result");
    if (const Json* endgame = s.value("endgame"); endgame && endgame->is_object()) {
        g.endgame = EndgameSnapshot::fromJson(*endgame);
        if (!g.endgame)
            return std::nullopt;
    }
    const StateFields clock = s.in("clock");
    g.blackMain = ckMain(clock, "black");
    g.whiteMain = ckMain(clock, "white");
    g.blackPeriods = ckPeriods(clock, "black");
    g.whitePeriods = ckPeriods(clock, "white");
    g.periodSec = clock.lenientInt("period_sec", 0);
    g.extraSec = clock.lenientInt("extra_sec", 0);
    g.blackUnlimited = ckUnlimited(clock, "black");
    g.whiteUnlimited = ckUnlimited(clock, "white");
    g.moveNo = s.lenientInt("move_no", 0);
    if (const Json* komi = s.value("komi")) {
        if (!komi->is_number())
            return std::nullopt;
        g.komi = *komi;
    }
    g.handicap = s.lenientInt("handicap", 0);
    g.timeMethod = s.text("time_method", g.timeMethod);
    if (const Json* room = s.value("room"); room && room->is_number())
        g.room = s.lenientIntOrNone("room");
    g.conds = s.objectOrNone("conds");
    const StateFields players = s.in("players");
    g.blackPlayer = statePlayerOf(players, "black");
    g.whitePlayer = statePlayerOf(players, "white");
    const StateFields presence = s.in("presence");
    if (!statePresenceOf(presence, "black", g.blackPresence) || !statePresenceOf(presence, "white", g.whitePresence))
        return std::nullopt;
    if (const Json* observers = s.value("observers"); observers && observers->is_array())
        for (const Json& entry : *observers)
            if (entry.is_object())
                g.observers.append(PlayerInfo::fromJson(entry));
    const StateFields start = s.in("start");
    if (const Json* pressed = start.value("pressed"); pressed && pressed->is_array())
        for (const Json& entry : *pressed)
            if (entry.is_number_integer())
                g.startPressed.append(*StateFields::truncatedInt(entry));
    g.startRemain = start.numberOrNone("remain");
    g.setupRemain = s.numberOrNone("setup_remain");
    g.repeatCount = s.in("repeat").number("count", 0);
    g.noResultOffer = s.lenientIntOrNone("no_result_offer");
    const Json* late = s.value("late");
    g.hasLate = late && late->is_object();
    g.lateStartRemain = s.in("late").numberOrNone("start_remain");
    g.lateWaiting = s.in("late").flag("waiting");
    g.startEnabled = start.strictBool("enabled");
    g.startWhy = start.strictText("why");
    g.startGraceRemain = start.numberOrNone("grace_remain");
    g.eventTitle = s.strictText("event_title");
    if (const auto moves = state.find("archive_moves"); moves != state.end() && moves->is_array()) {
        g.archiveMoves.reserve(qsizetype(moves->size()));
        for (Json& entry : *moves)
            if (entry.is_array())
                g.archiveMoves.append(std::move(entry));
    }
    const Json* relayValue = s.value("relay");
    g.isRelay = relayValue && relayValue->is_object();
    const StateFields relay = s.in("relay");
    g.relayPaused = relay.flag("paused");
    g.relayTurnElapsed = relay.lenientIntOrNone("turn_elapsed");
    g.relayRec = relay.flag("rec");
    g.relayPeriodsMax = relay.lenientInt("periods_max", 0);
    if (const Json* actors = relay.value("actors"); actors && actors->is_array())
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
    g.relayLastPass = g.isRelay ? relayLastPassOf(*relayValue) : std::nullopt;
    if (!readable)
        return std::nullopt;
    return g;
}

bool GameState::isNhk() const
{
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
    if (x < 0 || y < 0 || x >= size || y >= size)
        return 0;
    return stoneAt(qint64(x) + qint64(size) * qint64(y));
}

int GameState::stoneAt(qint64 index) const
{
    return index >= 0 && index < board.size() ? board[qsizetype(index)] : 0;
}

std::optional<int> GameState::relayLastPassOf(const Json& relay)
{
    bool readable = true;
    const std::optional<int> colour = StateFields(relay, readable).lenientIntOrNone("last_pass");
    return colour == 1 || colour == 2 ? colour : std::nullopt;
}
