#include "localservice/resident_games.h"

#include "localservice/game_side.h"
#include "localservice/lobby_residents.h"
#include "localservice/lobby_rooms.h"
#include "localservice/match_terms.h"
#include "localservice/member_book.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const std::array<const char*, 6> kWatcherNames = {"見物人", "碁盤好き", "観戦の友", "石音", "盤上", "一目"};

qint64 hostedInt(const Json& entry, const char* key, qint64 fallback)
{
    const Json* v = kvjson::member(entry, key);
    return v ? num_read::asIntOr(*v, fallback) : fallback;
}

bool hostedFlag(const Json& entry, const std::string& key)
{
    const Json* v = kvjson::member(entry, key.c_str());
    return v && v->is_boolean() && v->get<bool>();
}

// The entry's game with the terms of its board and time method.
GameSetup hostedSetup(const Json& entry)
{
    Json conds = Json::object();
    for (const char* key : {"size", "handicap", "komi", "time_method"})
        if (const Json* v = kvjson::member(entry, key))
            conds[key] = *v;
    GameSetup setup = match_terms::setupOf(conds);
    setup.blackName = kvjson::stringOr(entry, "black");
    setup.whiteName = kvjson::stringOr(entry, "white");
    setup.blackRankLabel = kvjson::stringOr(entry, "black_rank");
    setup.whiteRankLabel = kvjson::stringOr(entry, "white_rank");
    setup.blackRank = MemberBook::rankOf(setup.blackRankLabel);
    setup.whiteRank = MemberBook::rankOf(setup.whiteRankLabel);
    return setup;
}

// The residents who watch without a line.
QList<Json> hostedWatchers(qint64 count)
{
    QList<Json> watchers;
    for (qint64 k = 0; k < count; ++k) {
        const qint64 rank = 20 + (k * 7) % 19;
        watchers.append(Json{{"name", std::string(kWatcherNames[std::size_t(k) % kWatcherNames.size()])
                                          + std::to_string(k + 1)},
                             {"rank", rank},
                             {"rank_label", kvjson::fromQString(MemberBook::rankLabel(rank))}});
    }
    return watchers;
}

// A number from the id that spreads the games' lengths.
int hostedSpread(const QString& id)
{
    int spread = 0;
    for (const QChar c : id)
        spread = (spread * 31 + c.unicode()) % 9973;
    return spread;
}

}  // namespace

ResidentGames::ResidentGames(GameSide& games, LobbyResidents& residents, QObject* parent)
    : QObject(parent), _games(games), _residents(residents)
{
    // Connected before any seat, so that a resignation falls due before a seat takes its turn.
    connect(&_games, &GameSide::updated, this, &ResidentGames::_onUpdated);
    _residents.setGameHost([this](qint64 room, const Json& entry, bool filled) { _list(room, entry, filled); },
                           [this](const QString& id) { _unlist(id); });
}

ResidentGames::~ResidentGames()
{
    _residents.setGameHost({}, {});
}

void ResidentGames::setPlaying(bool on)
{
    _playing = on;
    for (auto& [id, hosted] : _hosted)
        _drive(id, hosted);
}

void ResidentGames::_list(qint64 room, const Json& entry, bool filled)
{
    const Json* idValue = kvjson::member(entry, "game");
    const QString id = idValue ? kvjson::textForm(*idValue) : QString();
    _unlist(id);  // an entry replaced: its former game goes first
    Hosted& hosted = _hosted[id];
    hosted.room = room;
    hosted.filled = filled;
    GameTable* table = _games.table(id);
    if (table) {
        // Held already (a test's own game): listed as it stands, ended when the entry says so.
        if (hostedFlag(entry, "finished") && table->status() != u"finished"_s)
            _games.actFor(id, table->turn(), Json{{"type", "resign"}});
        return;
    }
    if (_games.createGame(hostedSetup(entry), id).isEmpty())
        return;
    hosted.made = true;
    table = _games.table(id);

    // The moves already played, each in the pace's time.
    const int size = table->setup().size;
    const qint64 moves = std::clamp<qint64>(hostedInt(entry, "moves", 0), 0, 2 * size * size);
    const Json elapsed = kPaceMs / 1000;
    while (table->moveCount() < moves) {
        const int colour = table->turn();
        const std::optional<Pt> point = ScriptedSeat::scatterPoint(*table, colour);
        if (!point || table->act(colour, Json{{"type", "move"}, {"x", point->x}, {"y", point->y}, {"elapsed", elapsed}})
                          .refusal)
            break;
    }
    table->setStandingObservers(hostedWatchers(std::clamp<qint64>(hostedInt(entry, "observers", 0), 0, 500)));

    // Seats for the players at the board; the others are away as the entry shows them: a
    // player whose line is lost loses by it when the game server's allowance runs out, one
    // who never came as long after the listing.
    std::optional<int> absent;
    for (const int colour : {1, 2}) {
        const std::string side = colour == 1 ? "black" : "white";
        const Json* conn = kvjson::member(entry, (side + "_conn").c_str());
        const bool gone = hostedFlag(entry, side + "_left") || (conn && *conn == false);
        if (hostedFlag(entry, side + "_not_arrived")) {
            absent = absent.value_or(colour);
        } else if (gone) {
            _games.setSeatPresent(id, colour, true);
            _games.setSeatPresent(id, colour, false);
        } else {
            hosted.seats[std::size_t(colour - 1)] = std::make_unique<ScriptedSeat>(_games, id, colour);
        }
    }
    if (hostedFlag(entry, "finished")) {
        table->act(table->turn(), Json{{"type", "resign"}});
        _ended(id, hosted);
        return;
    }
    if (absent)
        hosted.away = Clock::current().singleShot(kAwayLossMs, this,
                                                  [this, id, colour = *absent] { _games.loseByLine(id, colour); });
    hosted.endAt = table->moveCount() + 30 + hostedSpread(id) % 60;
    _drive(id, hosted);
}

void ResidentGames::_unlist(const QString& id)
{
    const auto it = _hosted.find(id);
    if (it == _hosted.end())
        return;
    const bool made = it->second.made;
    _hosted.erase(it);  // the seats leave first
    if (made)
        _games.removeGame(id);
}

void ResidentGames::_onUpdated(const QString& id)
{
    const auto it = _hosted.find(id);
    const GameTable* table = it == _hosted.end() ? nullptr : _games.table(id);
    if (!table)
        return;
    Hosted& hosted = it->second;
    if (table->status() == u"finished"_s) {
        if (!hosted.unlist.isActive())
            _ended(id, hosted);
        return;
    }
    if (hosted.made && table->moveCount() == hosted.endAt)
        _drive(id, hosted);
}

void ResidentGames::_ended(const QString& id, Hosted& hosted)
{
    hosted.away.cancel();
    for (auto& seat : hosted.seats)
        if (seat)
            seat->setAutoStep(std::nullopt);
    // Out of the list when the lobby stops listing it; the game server keeps the ended
    // game while someone still watches it.
    hosted.unlist = Clock::current().singleShot(LobbyRooms::kEndedListedMs, this, [this, id] {
        const auto it = _hosted.find(id);
        if (it == _hosted.end())
            return;
        const qint64 room = it->second.room;
        const bool filled = it->second.filled;
        const bool forget = it->second.made && _games.lines(id) == 0;
        _hosted.erase(it);
        _residents.removeGame(id);
        if (forget)
            _games.removeGame(id);
        if (filled)
            _residents.fillGames(room, 1);
    });
}

void ResidentGames::_drive(const QString& id, Hosted& hosted)
{
    const GameTable* table = _games.table(id);
    if (!table || table->status() != u"playing"_s)
        return;
    const bool due = table->moveCount() >= hosted.endAt;
    for (auto& seat : hosted.seats) {
        if (!seat)
            continue;
        if (!_playing)
            seat->setAutoStep(std::nullopt);
        else
            seat->setAutoStep(due ? ScriptedSeat::Step::resign(kPaceMs) : ScriptedSeat::Step::scatter(kPaceMs));
    }
}
