/*
 * Keeps the members present in the lobby's rooms, the match offers under way and the games made
 * from them, and answers the members' requests with JSON messages. Seeking, challenging or asking
 * for the scripted opponent leads to _offer; once both sides have confirmed, _confirm has _begin
 * make the game and tells the two players. A seat kept for an event skips the offer and reaches
 * _begin from a timer. Members are keyed by connection and offers by number, while games name
 * their players by seat, so a game outlasts a player's connection. Rosters and game lists are
 * built afresh on request from this state, the residents and the lookups supplied from outside.
 */
#include "localservice/lobby_rooms.h"

#include "localservice/lesson_api.h"
#include "localservice/match_terms.h"
#include "util/async/clock.h"
#include "util/game/multi_board_rules.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <QSet>

namespace {

// The official room, where a member without a room named lands.
constexpr qint64 kLobbyDefaultRoom = 0;
// The peer of a seat that no connection stands for: nothing sent to it goes anywhere.
constexpr quint64 kLobbyNoPeer = 0;

}  // namespace

// One connection's place in the lobby, made by enter and dropped by leave. Entering again replaces
// it whole, so status, activity, conditions and seeking fall back to the defaults below.
struct LobbyRooms::Presence {
    quint64 peer = 0;
    LobbySeat seat;
    qint64 room = kLobbyDefaultRoom;
    // What the roster shows, and what _takesChallenges goes by: "online", "seeking", "in_game" or
    // "away".
    QString status = QStringLiteral("online");
    std::optional<QString> activity;
    // The conditions last sent by the member. They are the terms of an offer when this member was
    // the first to seek or meets the scripted opponent, and of a seat kept by keepSeat.
    Json conds = Json::object();
    // What seek matches on. It is kept apart from the status text, so both have to be changed
    // together when a search starts or ends.
    bool seeking = false;
};

// A proposed match, held in _offers from _offer until both sides confirm, one declines or a party
// leaves the lobby. The seats are copies, so the game can be made from them without looking the
// players up again.
struct LobbyRooms::Offer {
    qint64 oid = 0;
    qint64 room = 0;
    quint64 black = 0;
    quint64 white = 0;
    LobbySeat blackSeat;
    LobbySeat whiteSeat;
    Json conds = Json::object();
    // Both flags must be true before a game is made. A change of terms clears them, since a
    // confirmation holds for the terms it was given for.
    bool blackConfirmed = false;
    bool whiteConfirmed = false;
    // Extensions remaining for the offer as a whole, not per player: with 1 at the start,
    // whichever side asks first uses it up.
    qint64 extendLeft = 1;
    bool scripted = false;  // white is the scripted opponent
    qint64 gameNumber = 0;  // the id of the game it announces
    // Set for a teaching game: the plan, the pupil's rank (black) and the teacher's rank (white),
    // from which the handicap is worked out again when the pupil asks for fewer stones.
    std::optional<Lesson> lesson;
    QString game() const { return QString::number(gameNumber); }
};

// A game the lobby lists and whose players it knows. The board itself is kept elsewhere: move
// counts and the end of the game come in through _gameLookup.
struct LobbyRooms::Game {
    QString id;
    qint64 room = 0;
    LobbySeat black;
    LobbySeat white;
    Json conds = Json::object();
    // Set by leaveGame, not by a lost connection, so a player who drops out still finds the game
    // in seatedGames on coming back.
    bool blackLeft = false;
    bool whiteLeft = false;
    std::optional<qint64> recorderId;  // a recorded relay game: its recorder
    QString eventTitle;
};

LobbyRooms::LobbyRooms(Send send, MemberBook& members) : _send(std::move(send)), _members(members) {}

// Defined here rather than in the header because destroying the owned Presence and Offer objects
// needs their complete types.
LobbyRooms::~LobbyRooms() = default;

// Puts a connection in a room, or in the default room when none is named. Both the room entered
// and a different room left behind get a fresh roster.
void LobbyRooms::enter(quint64 peer, const LobbySeat& member, std::optional<qint64> room)
{
    auto presence = std::make_unique<Presence>();
    presence->peer = peer;
    presence->seat = member;
    presence->room = room.value_or(kLobbyDefaultRoom);
    const qint64 entered = presence->room;
    std::optional<qint64> left;
    // The old room has to be read before the assignment below destroys the earlier presence.
    // Entering the same room again leaves `left` empty, so that room gets its list once.
    if (const auto it = _present.find(peer); it != _present.end() && it->second->room != entered)
        left = it->second->room;
    _present[peer] = std::move(presence);
    if (left)
        _sendList(*left);
    _sendList(entered);
}

// Takes a connection out of the lobby and cancels the offers it was part of. Games are left alone,
// so the member can return to them.
void LobbyRooms::leave(quint64 peer)
{
    const auto it = _present.find(peer);
    if (it == _present.end())
        return;
    const qint64 room = it->second->room;
    _present.erase(it);
    for (auto o = _offers.begin(); o != _offers.end();) {
        if (o->second->black == peer || o->second->white == peer) {
            Json cancelled = Json::object();
            cancelled["type"] = "match_cancelled";
            cancelled["reason"] = "相手が退室しました";
            // The message goes to the side that stays. For a scripted offer that side is
            // kLobbyNoPeer, and the message goes nowhere.
            _send(o->second->black == peer ? o->second->white : o->second->black, cancelled);
            o = _offers.erase(o);
        } else {
            ++o;
        }
    }
    _sendList(room);
}

// Takes in a game that was not made through an offer. Its room stays 0 and its conditions stay
// empty, so the games list shows it in the official room with the terms match_terms::offered gives
// for an empty object.
void LobbyRooms::adopt(const QString& gameId, const LobbySeat& black, const LobbySeat& white)
{
    auto game = std::make_shared<Game>();
    game->id = gameId;
    game->black = black;
    game->white = white;
    _games.append(game);
}

// Like adopt, for a relayed game. The recorder id is what marks it: seatedGames passes over such a
// game, and the games list adds the event title and whether the asking member is the recorder.
void LobbyRooms::adoptRecorded(const QString& gameId, qint64 room, const LobbySeat& black, const LobbySeat& white,
                               qint64 recorderId, const QString& eventTitle)
{
    adopt(gameId, black, white);
    // Relies on adopt appending the new game at the end of _games.
    Game& game = *_games.last();
    game.room = room;
    game.recorderId = recorderId;
    game.eventTitle = eventTitle;
}

// The games a member still has a seat in, matched by member id so that the answer is the same on a
// new connection. A game the member has left through leaveGame is not among them.
Json LobbyRooms::seatedGames(qint64 memberId) const
{
    Json seated = Json::array();
    for (const auto& game : _games) {
        if (game->recorderId)
            continue;  // played at its venue, not over the lobby
        const bool black = game->black.memberId == memberId && !game->blackLeft;
        const bool white = game->white.memberId == memberId && !game->whiteLeft;
        if (!black && !white)
            continue;
        Json entry = Json::object();
        entry["game"] = kvjson::fromQString(game->id);
        const std::optional<GameFacts> facts = _gameLookup ? _gameLookup(game->id) : std::nullopt;
        // 0 for a game that has ended, otherwise 1 for black and 2 for white. Without facts about
        // the game it counts as still running.
        entry["my_color"] = facts && facts->endedAtMs ? 0 : black ? 1 : 2;
        entry["opponent"] = kvjson::fromQString(black ? game->white.uid : game->black.uid);
        seated.push_back(entry);
    }
    return seated;
}

std::optional<qint64> LobbyRooms::roomOf(quint64 peer) const
{
    const auto it = _present.find(peer);
    return it == _present.end() ? std::nullopt : std::optional<qint64>(it->second->room);
}

std::optional<quint64> LobbyRooms::peerOf(const QString& uid) const
{
    for (const auto& [peer, presence] : _present)
        if (presence->seat.uid == uid)
            return peer;
    return std::nullopt;
}

// Changes the room and nothing else: unlike enter, it keeps the member's status, conditions and
// search. Both rooms are sent their lists after the change, so the old one no longer shows the
// member.
void LobbyRooms::move(quint64 peer, qint64 room)
{
    const auto it = _present.find(peer);
    if (it == _present.end())
        return;
    const qint64 from = it->second->room;
    it->second->room = room;
    _sendList(from);
    _sendList(room);
}

// Builds the roster message as one peer sees it: the members of its room, then the residents, with
// head counts for the rooms and the peer's own record. A peer that is not present gets no players
// and no record, but still the counts and notices.
Json LobbyRooms::list(quint64 peer) const
{
    const std::optional<qint64> room = roomOf(peer);
    Json players = Json::array();
    QHash<qint64, qint64> counts;
    Json seekRooms = Json::array();
    for (const auto& [id, presence] : _present) {
        ++counts[presence->room];
        // Counting comes before this test because the counts cover every room, while the players
        // are those of the peer's room. With no room the comparison is unequal for everyone.
        if (presence->room != room)
            continue;
        Json p = Json::object();
        p["uid"] = kvjson::fromQString(presence->seat.uid);
        p["name"] = kvjson::fromQString(presence->seat.name);
        p["status"] = kvjson::fromQString(presence->status);
        // Here "kaikyu" is the rank number and "klass" one below it, so rank 5 gives 5 and 4. A
        // seat without a record leaves both out and shows the label it came with.
        if (const MemberBook::Member* record = _record(presence->seat)) {
            p["klass"] = record->rank - 1;
            p["kaikyu"] = record->rank;
        }
        p["rank_label"] = kvjson::fromQString(_rankLabel(presence->seat));
        if (presence->activity)
            p["state"] = kvjson::fromQString(*presence->activity);
        p["seeking"] = presence->seeking;
        p["can_chat"] = true;
        // A lookup result marks the member as a teacher in this room: the first number is the
        // places in all, the second those still free.
        if (const auto places = _placesLookup ? _placesLookup(presence->seat.memberId, presence->room) : std::nullopt) {
            p["pro"] = true;
            p["capacity"] = places->first;
            p["free"] = places->second;
        }
        // The test's fields go on last, so they win over what was worked out above.
        players.push_back(_residents.withMemberFields(presence->seat.uid, p));
        if (id == peer && presence->seeking)
            seekRooms.push_back(presence->room);
    }
    // The residents are taken by value, so the places written in below change this message and not
    // the stored entries. A uid such as "r0-12" is not a number and skips the lookup.
    if (room)
        for (Json resident : _residents.members(*room)) {
            // A teacher's places as they stand now (slots stop taking entries as time goes).
            bool number = false;
            const qint64 id = kvjson::stringOr(resident, "uid").toLongLong(&number);
            if (const auto places = number && _placesLookup ? _placesLookup(id, *room) : std::nullopt) {
                resident["capacity"] = places->first;
                resident["free"] = places->second;
            }
            players.push_back(resident);
        }
    // Residents are added to the connected members: 3 connected and 5 resident in room 0 show as
    // "0": 8. A room with residents alone gets its count here too.
    const QHash<qint64, qint64> residentCounts = _residents.counts();
    for (auto it = residentCounts.cbegin(); it != residentCounts.cend(); ++it)
        counts[it.key()] += it.value();
    Json roomCounts = Json::object();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        roomCounts[std::to_string(it.key())] = it.value();

    Json list = Json::object();
    list["type"] = "list";
    list["players"] = players;
    const auto self = _present.find(peer);
    if (const MemberBook::Member* record = self == _present.end() ? nullptr : _record(self->second->seat)) {
        // The real-time games, and in the totals the correspondence games too.
        list["self_stats"] = Json{{"win", record->wins},
                                  {"lose", record->losses},
                                  {"jigo", record->draws},
                                  {"total_win", record->wins + record->mailWins},
                                  {"total_lose", record->losses + record->mailLosses},
                                  {"total_jigo", record->draws + record->mailDraws}};
        list["fee_days"] = MemberBook::feeDaysLeft(*record);
    }
    list["room_counts"] = roomCounts;
    list["room_message_title"] = "お知らせ";
    list["room_message"] = Json::array({"ローカルのテスト用サービスです。"});
    list["my_seek_rooms"] = seekRooms;
    if (const std::optional<QString> telop = _residents.telop())
        list["telop"] = kvjson::fromQString(*telop);
    return list;
}

// The games of the named room, or of the peer's own room when none is named; with neither, the
// list is empty. The lobby's own games come first, then the residents' games.
Json LobbyRooms::games(quint64 peer, std::optional<qint64> room) const
{
    const std::optional<qint64> shown = room ? room : roomOf(peer);
    Json games = Json::array();
    for (const auto& game : _games) {
        if (game->room != shown)
            continue;
        // Without the game server's figures the agreed terms stand for them.
        const Json terms = match_terms::offered(game->conds);
        Json g = Json::object();
        // The list carries the id as a number; an id that does not read as one becomes 0. The row
        // filter below is given the text id, so it still finds the right game.
        g["game"] = num_read::asIntOr(Json(kvjson::fromQString(game->id)), 0);
        g["black"] = kvjson::fromQString(game->black.name);
        g["white"] = kvjson::fromQString(game->white.name);
        g["black_rank"] = kvjson::fromQString(_rankLabel(game->black));
        g["white_rank"] = kvjson::fromQString(_rankLabel(game->white));
        g["size"] = terms["size"];
        g["observers"] = 0;
        g["black_left"] = game->blackLeft;
        g["white_left"] = game->whiteLeft;
        g["handicap"] = terms["handicap"];
        g["komi"] = terms["komi"];
        g["time_method"] = terms["time_method"];
        g["moves"] = 0;
        if (game->recorderId) {
            const auto member = _present.find(peer);
            g["event_title"] = kvjson::fromQString(game->eventTitle);
            g["you_record"] = member != _present.end() && member->second->seat.memberId == *game->recorderId;
        }
        if (std::optional<Json> row = _listed(g, game->id))
            games.push_back(*row);
    }
    if (shown)
        for (const Json& resident : _residents.games(*shown)) {
            const Json* id = kvjson::member(resident, "game");
            if (std::optional<Json> row = _listed(resident, id ? kvjson::textForm(*id) : QString()))
                games.push_back(*row);
        }
    Json message = Json::object();
    message["type"] = "games";
    message["games"] = games;
    return message;
}

// Brings a row up to date with what _gameLookup knows, or gives nothing when the game ended too
// long ago to be shown. A game without facts keeps its row unchanged.
std::optional<Json> LobbyRooms::_listed(Json row, const QString& gameId) const
{
    const std::optional<GameFacts> facts = _gameLookup ? _gameLookup(gameId) : std::nullopt;
    if (!facts)
        return row;
    // endedAtMs has to come from the same monotonic clock. A finished game stays listed until
    // kEndedListedMs has passed and drops out at exactly that age.
    if (facts->endedAtMs && Clock::current().monotonicMs() - *facts->endedAtMs >= kEndedListedMs)
        return std::nullopt;
    // The figures overwrite keys of the same name, so the zero moves and observers and the agreed
    // terms set by games() are fallbacks.
    if (facts->figures && facts->figures->is_object())
        for (auto it = facts->figures->begin(); it != facts->figures->end(); ++it)
            row[it.key()] = it.value();
    return row;
}

// The member's record goes before the label stored in the seat, so a rank changed since the seat
// was filled shows correctly.
QString LobbyRooms::_rankLabel(const LobbySeat& seat) const
{
    const MemberBook::Member* record = _record(seat);
    return record ? MemberBook::rankLabel(record->rank) : seat.rankLabel;
}

// Anything but a JSON object is ignored and the earlier conditions stand.
void LobbyRooms::setConds(quint64 peer, const Json& conds)
{
    if (const auto it = _present.find(peer); it != _present.end() && conds.is_object())
        it->second->conds = conds;
}

Json LobbyRooms::condsOf(quint64 peer) const
{
    const auto it = _present.find(peer);
    return it == _present.end() ? Json::object() : it->second->conds;
}

// Matches the member with someone already seeking in the same room, or leaves them waiting. With a
// scripted opponent set, nobody waits: the "queued" answer is followed at once by an offer.
void LobbyRooms::seek(quint64 peer, const Json& conds)
{
    const auto it = _present.find(peer);
    if (it == _present.end())
        return;
    Presence& seeker = *it->second;
    if (conds.is_object())
        seeker.conds = conds;
    // The conditions are not compared; the first seeker met in the room is taken.
    for (const auto& [other, presence] : _present) {
        if (other != peer && presence->seeking && presence->room == seeker.room) {
            presence->seeking = false;
            presence->status = QStringLiteral("online");
            // The one who was waiting plays black, and the offer goes by that member's conditions,
            // not the newcomer's.
            _offer(other, presence->seat, peer, seeker.seat, seeker.room, presence->conds);
            return;
        }
    }
    seeker.seeking = true;
    seeker.status = QStringLiteral("seeking");
    _send(peer, Json{{"type", "queued"}});
    // The search is ended before the list goes out, so the room does not see the member as still
    // seeking.
    if (_scripted) {
        seeker.seeking = false;
        seeker.status = QStringLiteral("online");
        _offerScripted(peer, seeker.conds, *_scripted);
    }
    _sendList(seeker.room);
}

// Without a seat the scripted opponent is off: seekers then wait for another member, and residents
// can no longer be challenged. `matched` is told the id and colour of each game the script is to
// play.
void LobbyRooms::setScriptedOpponent(std::optional<LobbySeat> seat, ScriptedMatch matched)
{
    _scripted = std::move(seat);
    _scriptedMatch = std::move(matched);
}

// Offers a scripted match without a search, by the member's stored conditions. False when no
// opponent is set or the member is not present.
bool LobbyRooms::offerScripted(quint64 peer)
{
    const auto it = _present.find(peer);
    if (!_scripted || it == _present.end())
        return false;
    _offerScripted(peer, it->second->conds, *_scripted);
    return true;
}

// Makes an offer with the member as black and a seat without a connection as white. The member
// must be present, as the lookup by at() throws otherwise. The opponent may also be a resident,
// whose name the script then plays under.
LobbyRooms::Offer& LobbyRooms::_offerScripted(quint64 member, const Json& conds, const LobbySeat& opponent,
                                              const std::optional<Lesson>& lesson)
{
    const Presence& m = *_present.at(member);
    Offer& offer = _offer(member, m.seat, kLobbyNoPeer, opponent, m.room, conds, lesson);
    offer.scripted = true;
    _confirmScripted(offer);
    return offer;
}

void LobbyRooms::_confirmScripted(Offer& offer)
{
    // A moment after the offer or its change, as a player would.
    const qint64 oid = offer.oid;
    // The timer keeps the offer's number and not a reference, because the offer may be declined or
    // cancelled before it fires.
    Clock::current()
        .singleShot(kScriptedConfirmMs, &_timers,
                    [this, oid] {
                        const auto it = _offers.find(oid);
                        // Each change of terms starts another timer, so two may be pending. The
                        // first to fire confirms; the later one finds white confirmed, or the
                        // offer gone, and does nothing.
                        if (it != _offers.end() && it->second->scripted && !it->second->whiteConfirmed)
                            _confirm(*it->second, false);
                    })
        .detach();
}

// Ends a search. Offers already made stay open and have to be declined. The answer goes out even
// when the member is not present.
void LobbyRooms::cancel(quint64 peer)
{
    if (const auto it = _present.find(peer); it != _present.end()) {
        it->second->seeking = false;
        it->second->status = QStringLiteral("online");
        _sendList(it->second->room);
    }
    _send(peer, Json{{"type", "cancel_ok"}});
}

// Offers a match to a named member, with the challenger as black. A connected member is looked for
// in every room, a resident in the challenger's room and only while a scripted opponent is set to
// play for them. A challenge to oneself is dropped without an answer.
void LobbyRooms::challenge(quint64 peer, const QString& uid, const Json& conds, const Json* lesson)
{
    const auto it = _present.find(peer);
    if (it == _present.end())
        return;
    const Presence& from = *it->second;
    const std::optional<quint64> other = peerOf(uid);
    if (other && *other == peer)
        return;
    const auto refuse = [this, peer](const char* code, const QString& text) {
        _send(peer, Json{{"type", "error"}, {"code", code}, {"error", kvjson::fromQString(text)}});
    };
    std::optional<LobbySeat> opponent;
    // A connected member who takes no challenges is refused here; the residents are not tried for
    // that uid.
    if (other && _takesChallenges(*_present.at(*other)))
        opponent = _present.at(*other)->seat;
    else if (!other && _scripted)
        opponent = _residentSeat(from.room, uid);
    if (!opponent)
        return refuse("not_available", QStringLiteral("お相手は、いま対局のお申し込みをお受けになれません。"));
    Json terms = conds.is_object() ? conds : Json::object();
    std::optional<Lesson> taught;
    if (lesson && lesson->is_object()) {
        // The challenger plays black, so the teacher is white.
        QString refusal = QStringLiteral("指導対局のお申し込みは、いまお受けできません。");
        // The planner may replace the general refusal text with its own reason.
        const std::optional<LessonPlan> plan =
            _planLesson ? _planLesson(from.seat.memberId, uid, *lesson, &refusal) : std::nullopt;
        if (!plan)
            return refuse("lesson_refused", refusal);
        taught = Lesson{*plan, _rankOf(from.seat), _rankOf(*opponent)};
        // The plan settles the time and the ranks settle the handicap, over whatever the
        // challenger's conditions said about them.
        match_terms::holdLessonTime(terms, plan->minutes);
        match_terms::holdLessonHandicap(terms, taught->pupilRank, taught->teacherRank, plan->handiDown);
    }
    if (other)
        _offer(peer, from.seat, *other, *opponent, from.room, terms, taught);
    else
        _offerScripted(peer, terms, *opponent, taught);
}

// The current rank from the member's record, or the seat's own number; _offer treats 0 as no known
// rank.
qint64 LobbyRooms::_rankOf(const LobbySeat& seat) const
{
    const MemberBook::Member* record = _record(seat);
    return record ? record->rank : seat.rank;
}

// Seeking does not stand in the way of a challenge; being away does, and being at a game does
// except in a room for several games.
bool LobbyRooms::_takesChallenges(const Presence& member)
{
    // A member at a game where only one may be played could not open the board of a
    // second; its lobby would drop the match and leave the challenger seated alone.
    if (member.status == u"in_game")
        return multi_board_screen::isMultiGameRoomId(int(member.room));
    return member.status != u"away";
}

// Makes a seat from a resident's roster entry, with member id 0 as there is no member behind it.
// Nothing comes back for an unknown uid or for a resident whose status is neither "online" nor
// "seeking".
std::optional<LobbySeat> LobbyRooms::_residentSeat(qint64 room, const QString& uid) const
{
    for (const Json& entry : _residents.members(room)) {
        if (kvjson::stringOr(entry, "uid") != uid)
            continue;
        const QString status = kvjson::stringOr(entry, "status");
        if (status != u"online" && status != u"seeking")
            return std::nullopt;
        // The rank number as the roster shows it: "kaikyu", else one above "klass".
        qint64 rank = 0;
        // A "kaikyu" of 5 gives rank 5, and so does a "klass" of 4 when "kaikyu" is missing or not
        // an integer. With neither the rank stays 0.
        if (const Json* kaikyu = kvjson::member(entry, "kaikyu"); kaikyu && kaikyu->is_number_integer())
            rank = kaikyu->get<qint64>();
        else if (const Json* klass = kvjson::member(entry, "klass"); klass && klass->is_number_integer())
            rank = klass->get<qint64>() + 1;
        return LobbySeat{0, uid, kvjson::stringOr(entry, "name"), rank, kvjson::stringOr(entry, "rank_label")};
    }
    return std::nullopt;
}

// Makes an offer, sends each side its own view of it and stores it under its number. The reference
// returned is valid until the offer is erased from _offers.
LobbyRooms::Offer& LobbyRooms::_offer(quint64 black, const LobbySeat& blackSeat, quint64 white,
                                      const LobbySeat& whiteSeat, qint64 room, const Json& conds,
                                      const std::optional<Lesson>& lesson)
{
    auto offer = std::make_unique<Offer>();
    offer->oid = _nextOid++;
    // keepSeat draws on the same counter, so an event's game and an offered one do not get the
    // same id.
    offer->gameNumber = _gameIdBase + kFirstOfferGame + offer->oid;
    offer->room = room;
    offer->black = black;
    offer->white = white;
    offer->blackSeat = blackSeat;
    offer->whiteSeat = whiteSeat;
    // The terms the game will be played by, shown in full.
    offer->conds = match_terms::offered(conds);
    // Applied after the member's conditions are filled in, so that the room's terms win.
    match_terms::holdRoomTerms(offer->conds, room);
    offer->lesson = lesson;
    // A lesson plays the time paid for and the handicap of the ranks: the pupil may only
    // ask for fewer stones, where the teacher accepts that.
    const int reducible =
        lesson && lesson->plan.handiDownOk
            ? match_terms::lessonHandicap(lesson->pupilRank, lesson->teacherRank,
                                          int(offer->conds["size"].get<qint64>()), 0)
                  .downMax
            : 0;
    // The two messages differ in colour and opponent, and for a lesson in the handicap choice,
    // which goes to the pupil on black alone.
    for (const bool toBlack : {true, false}) {
        const LobbySeat& opponent = toBlack ? whiteSeat : blackSeat;
        Json m = Json::object();
        m["type"] = "match_offer";
        m["oid"] = offer->oid;
        m["game"] = offer->gameNumber;
        m["your_color"] = toBlack ? 1 : 2;
        m["opponent"] = kvjson::fromQString(opponent.uid);
        m["opponent_name"] = kvjson::fromQString(opponent.name);
        m["opponent_rank_label"] = kvjson::fromQString(_rankLabel(opponent));
        const MemberBook::Member* record = _record(opponent);
        // A seat of rank 0 leaves both keys out instead of sending a "klass" of -1.
        if (const qint64 rank = record ? record->rank : opponent.rank; rank > 0) {
            m["opponent_klass"] = rank - 1;
            m["opponent_kaikyu"] = rank;
        }
        m["size"] = offer->conds["size"];
        m["komi"] = offer->conds["komi"];
        m["handicap"] = offer->conds["handicap"];
        m["time_method"] = offer->conds["time_method"];
        m["conds"] = offer->conds;
        m["extend_left"] = offer->extendLeft;
        m["confirm_sec"] = 60;
        if (lesson) {
            const Json paid = offer->conds["main_time"];
            // Lower and upper limit are both the paid time, which leaves the dialog no room to
            // change it.
            m["limits"] = Json{{"main_time", Json::array({paid, paid})}};
            m["can_adjust"] = false;
            // If the ranks allow up to 3 stones fewer, the pupil is offered 1 to 3; if they allow
            // none, the three keys are left out.
            if (toBlack && reducible > 0) {
                m["handi_down_ok"] = true;
                m["handi_down_min"] = 1;
                m["handi_down_max"] = reducible;
            }
        }
        _send(toBlack ? black : white, m);
    }
    // Moving the unique_ptr into the map does not move the Offer itself, so this reference stays
    // good.
    Offer& made = *offer;
    _offers[made.oid] = std::move(offer);
    return made;
}

// Finds an offer for one of its two parties. An unknown number and a peer outside the offer both
// give null, which the callers ignore without an answer.
LobbyRooms::Offer* LobbyRooms::_offerOf(quint64 peer, qint64 oid)
{
    const auto it = _offers.find(oid);
    if (it == _offers.end() || (it->second->black != peer && it->second->white != peer))
        return nullptr;
    return it->second.get();
}

void LobbyRooms::_toBoth(const Offer& offer, const Json& message)
{
    _send(offer.black, message);
    _send(offer.white, message);
}

void LobbyRooms::confirm(quint64 peer, qint64 oid)
{
    if (Offer* offer = _offerOf(peer, oid))
        _confirm(*offer, peer == offer->black);
}

// Records one side's confirmation and, once both are in, turns the offer into a game. Each path
// past that point erases the offer, so `confirmed` must not be used after the call.
void LobbyRooms::_confirm(Offer& confirmed, bool black)
{
    Offer* offer = &confirmed;
    const qint64 oid = offer->oid;
    (black ? offer->blackConfirmed : offer->whiteConfirmed) = true;
    if (!offer->blackConfirmed || !offer->whiteConfirmed) {
        // The other side learns of the confirmation.
        _send(black ? offer->white : offer->black, Json{{"type", "offer_confirmed"}, {"oid", oid}});
        return;
    }
    // A lesson takes its place (a walk-in pays for it) as its game is made.
    if (offer->lesson && _lessonBegun && !_lessonBegun(offer->game(), offer->blackSeat.memberId, offer->lesson->plan)) {
        _toBoth(*offer, Json{{"type", "match_cancelled"}, {"reason", "指導対局を始められませんでした（指導枠の空きか、ご予約がなくなりました）"}});
        _offers.erase(oid);
        return;
    }
    // Made from the seats in the offer. The players hear of it after the game exists, so they can
    // open it as soon as "matched" arrives.
    const std::shared_ptr<Game> game =
        _begin(offer->game(), offer->room, offer->blackSeat, offer->whiteSeat, offer->conds, offer->scripted);
    if (!game) {
        _toBoth(*offer, Json{{"type", "match_cancelled"}, {"reason", "対局を始められませんでした"}});
        _offers.erase(oid);
        return;
    }
    _sendMatched(offer->black, *game, true, false);
    _sendMatched(offer->white, *game, false, false);
    // Copied out because erasing the offer destroys it. The list goes last, when both players
    // already have the status "in_game".
    const qint64 room = offer->room;
    _offers.erase(oid);
    _sendList(room);
}

// Has the game made and, if that worked, adds it to the lobby's games. An empty id from _makeGame,
// or no _makeGame at all, gives null and leaves nothing behind. With `scriptedWhite` the script is
// told to play colour 2.
std::shared_ptr<LobbyRooms::Game> LobbyRooms::_begin(const QString& id, qint64 room, const LobbySeat& black,
                                                    const LobbySeat& white, const Json& conds, bool scriptedWhite)
{
    const QString made = _makeGame ? _makeGame(black, white, conds, id, room) : QString();
    if (made.isEmpty())
        return nullptr;
    auto game = std::make_shared<Game>();
    // The id returned is the one that counts, even if it differs from the id asked for.
    game->id = made;
    game->room = room;
    game->black = black;
    game->white = white;
    game->conds = conds;
    _games.append(game);
    if (scriptedWhite && _scriptedMatch)
        _scriptedMatch(made, 2);
    return game;
}

// Tells one player of the game and sets their status to "in_game". It sends no roster, so the
// caller has to follow with _sendList for the room to see the change.
void LobbyRooms::_sendMatched(quint64 to, const Game& game, bool toBlack, bool eventSeat)
{
    const LobbySeat& opponent = toBlack ? game.white : game.black;
    Json m = Json::object();
    m["type"] = "matched";
    m["game"] = kvjson::fromQString(game.id);
    m["your_color"] = toBlack ? 1 : 2;
    m["opponent"] = kvjson::fromQString(opponent.uid);
    m["opponent_name"] = kvjson::fromQString(opponent.name);
    m["room"] = game.room;
    if (eventSeat)
        m["event_seat"] = true;
    if (const auto it = _present.find(to); it != _present.end())
        it->second->status = QStringLiteral("in_game");
    _send(to, m);
}

// Announces a game to a member now and seats them in it, as black, after seatInMs. Returns the
// game's id, or an empty string when the member is not present, no scripted opponent is set or the
// named resident cannot play.
QString LobbyRooms::keepSeat(quint64 peer, std::optional<qint64> room, qint64 seatInMs, int startInSec,
                             const QString& opponentUid, int opponentLateSec)
{
    const auto it = _present.find(peer);
    if (it == _present.end() || !_scripted)
        return {};
    const Presence& member = *it->second;
    const qint64 seatRoom = room.value_or(member.room);
    const std::optional<LobbySeat> opponent = opponentUid.isEmpty() ? _scripted : _residentSeat(seatRoom, opponentUid);
    if (!opponent)
        return {};
    const QString id = QString::number(_gameIdBase + kFirstOfferGame + _nextOid++);
    // The terms are fixed now; conditions the member sends before being seated do not change this
    // game.
    Json conds = match_terms::offered(member.conds);
    match_terms::holdRoomTerms(conds, seatRoom);
    if (seatRoom == LessonApi::kLessonRoom && !opponentUid.isEmpty())
        match_terms::holdLessonHandicap(conds, _rankOf(member.seat), _rankOf(*opponent), 0);
    Json ready = Json::object();
    ready["type"] = "event_seat_ready";
    ready["game"] = kvjson::fromQString(id);
    ready["room"] = seatRoom;
    _send(peer, ready);
    // The member is seated whether or not still online then; a member who comes back
    // finds the game among those "online_ok" lists.
    Clock::current()
        .singleShot(seatInMs, &_timers,
                    [this, id, seatRoom, seat = member.seat, opponent = *opponent, conds, startInSec,
                     opponentLateSec] {
                        // A late opponent is one the script is not told of yet: _begin gets false,
                        // and the timer below tells it afterwards.
                        const bool late = opponentLateSec > 0;
                        const std::shared_ptr<Game> game = _begin(id, seatRoom, seat, opponent, conds, !late);
                        if (!game)
                            return;
                        if (_fixStart)
                            _fixStart(game->id, startInSec);
                        // The wait runs from the seating and covers the start as well: a start in
                        // 60 seconds and 30 seconds of lateness give 90000 ms.
                        if (late && _scriptedMatch)
                            Clock::current()
                                .singleShot(qint64(startInSec + opponentLateSec) * 1000, &_timers,
                                            [this, gameId = game->id] { _scriptedMatch(gameId, 2); })
                                .detach();
                        // Looked up by uid because the member may have reconnected as another peer
                        // since the seat was announced.
                        if (const std::optional<quint64> to = peerOf(seat.uid))
                            _sendMatched(*to, *game, true, true);
                        _sendList(seatRoom);
                    })
        .detach();
    return id;
}

// Either side may decline, and both are told, the one who declined included. The messages go out
// before the erase because they read the peers from the offer.
void LobbyRooms::decline(quint64 peer, qint64 oid)
{
    Offer* offer = _offerOf(peer, oid);
    if (!offer)
        return;
    _toBoth(*offer, Json{{"type", "match_cancelled"}, {"reason", "対局の申し込みは辞退されました"}});
    _offers.erase(oid);
}

// Grants the offer's extension: the first request is answered with 0 left, and a second one from
// either side is ignored. Confirmations already given stand.
void LobbyRooms::extend(quint64 peer, qint64 oid)
{
    Offer* offer = _offerOf(peer, oid);
    if (!offer || offer->extendLeft <= 0)
        return;
    --offer->extendLeft;
    _toBoth(*offer, Json{{"type", "offer_extended"}, {"oid", oid}, {"seconds", 30}, {"left", offer->extendLeft}});
}

// Lays one side's changes over the offer's terms and asks both to confirm again. Keys not
// mentioned keep their values. A lesson takes a stricter path of its own.
void LobbyRooms::adjust(quint64 peer, qint64 oid, const Json& changes)
{
    Offer* offer = _offerOf(peer, oid);
    if (!offer || !changes.is_object())
        return;
    if (offer->lesson)
        return _adjustLesson(*offer, peer, changes);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        offer->conds[it.key()] = it.value();
    // Held again after the changes, so neither player can alter what the room lays down.
    match_terms::holdRoomTerms(offer->conds, offer->room);
    Json update = Json::object();
    update["type"] = "offer_update";
    update["oid"] = oid;
    update["conds"] = offer->conds;
    update["extend_left"] = offer->extendLeft;
    update["confirm_reset"] = true;
    offer->blackConfirmed = offer->whiteConfirmed = false;
    _toBoth(*offer, update);
    // The reset took back the scripted side's confirmation too, so it needs a new timer or the
    // offer would wait for white without end.
    if (offer->scripted)
        _confirmScripted(*offer);
}

// Lets the pupil lower a lesson's handicap and nothing else. A refused change goes back to the
// sender alone with the terms unchanged, and confirmations stay as they were.
void LobbyRooms::_adjustLesson(Offer& offer, quint64 peer, const Json& changes)
{
    Json update = Json::object();
    update["type"] = "offer_update";
    update["oid"] = offer.oid;
    const Json* down = kvjson::member(changes, "handi_down");
    // A missing or unreadable number becomes -1, which the range test below refuses.
    const qint64 stones = down ? num_read::asIntOrNull(*down).value_or(-1) : -1;
    const Lesson& lesson = *offer.lesson;
    const int reducible = match_terms::lessonHandicap(lesson.pupilRank, lesson.teacherRank,
                                                      int(offer.conds["size"].get<qint64>()), 0)
                              .downMax;
    // Only black may ask, with "handi_down" as the single key. Where 2 stones can be taken off, 0,
    // 1 and 2 pass and 3 is refused; 0 restores the full handicap.
    if (peer != offer.black || changes.size() != 1 || !lesson.plan.handiDownOk || stones < 0 || stones > reducible) {
        // The paid time and the ranks' handicap stand: the sender's dialog shows them again.
        update["conds"] = offer.conds;
        update["extend_left"] = offer.extendLeft;
        _send(peer, update);
        return;
    }
    // Replaces the earlier reduction instead of adding to it. It is kept in the plan because
    // _confirm hands that plan to _lessonBegun.
    offer.lesson->plan.handiDown = stones;
    match_terms::holdLessonHandicap(offer.conds, lesson.pupilRank, lesson.teacherRank, stones);
    update["conds"] = offer.conds;
    update["extend_left"] = offer.extendLeft;
    update["confirm_reset"] = true;
    offer.blackConfirmed = offer.whiteConfirmed = false;
    _toBoth(offer, update);
    if (offer.scripted)
        _confirmScripted(offer);
}

void LobbyRooms::setAway(quint64 peer, bool away)
{
    const auto it = _present.find(peer);
    if (it != _present.end()) {
        it->second->status = away ? QStringLiteral("away") : QStringLiteral("online");
        _sendList(it->second->room);
    }
    _send(peer, Json{{"type", "away_ok"}, {"status", away ? "away" : "online"}});
}

// Sends nothing by itself: the text appears as "state" in the next roster, and an empty optional
// takes it out again.
void LobbyRooms::setActivity(quint64 peer, const std::optional<QString>& state)
{
    if (const auto it = _present.find(peer); it != _present.end())
        it->second->activity = state;
}

// Gives up a member's seat in a game and puts them back to "online". The game stays in _games, so
// it is still listed, with the seat shown as left.
void LobbyRooms::leaveGame(quint64 peer, const QString& game)
{
    const auto it = _present.find(peer);
    if (it != _present.end()) {
        const qint64 member = it->second->seat.memberId;
        for (const auto& g : _games) {
            if (g->id != game)
                continue;
            // Once set, a flag stays set: the other player's leaving must not clear it.
            g->blackLeft = g->blackLeft || g->black.memberId == member;
            g->whiteLeft = g->whiteLeft || g->white.memberId == member;
        }
        it->second->status = QStringLiteral("online");
    }
    _send(peer, Json{{"type", "leave_game_ok"}});
}

// Sends a line to the speaker's whole room, or to the chosen uids in whatever room they are. A
// speaker who is not present is ignored.
void LobbyRooms::chat(quint64 peer, const QString& text, const QStringList& to)
{
    const auto it = _present.find(peer);
    if (it == _present.end())
        return;
    const Presence& speaker = *it->second;
    Json line = Json::object();
    line["type"] = "chat";
    line["uid"] = kvjson::fromQString(speaker.seat.uid);
    line["name"] = kvjson::fromQString(speaker.seat.name);
    line["text"] = kvjson::fromQString(text);
    line["scope"] = to.isEmpty() ? "all" : "designate";
    line["room"] = speaker.room;
    const QSet<QString> chosen(to.cbegin(), to.cend());
    for (const auto& [other, presence] : _present) {
        // The speaker gets a copy of a designated line too, without being named in it.
        const bool reaches =
            to.isEmpty() ? presence->room == speaker.room : other == peer || chosen.contains(presence->seat.uid);
        if (reaches)
            _send(other, line);
    }
}

// The message is built for each peer anew because it holds the peer's own record and search. _send
// must not call back into enter or leave, as that would change _present while it is being walked.
void LobbyRooms::_sendList(qint64 room)
{
    for (const auto& [peer, presence] : _present)
        if (presence->room == room)
            _send(peer, list(peer));
}
