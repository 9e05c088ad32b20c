/*
 * Turns local HTTP requests into scripted seats and lobby arrangements. One route creates a game,
 * has the lobby adopt it and puts a seat on the other side; the seat is kept in _seats under the
 * game's id, where a later request finds it to give it orders. The offer and event routes go to
 * the lobby and store no seat here themselves. Bad input and refusals from the seat or the lobby
 * come back as status 400 with an error text, success as 200 with "ok" true.
 */
#include "localservice/seat_desk.h"

#include "localservice/game_side.h"
#include "localservice/lobby_side.h"
#include "localservice/local_ints.h"
#include "localservice/match_terms.h"
#include "localservice/member_book.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;

namespace {

int deskInt(const Json& body, const char* key, int fallback)
{
    return int(localInt(body, key, fallback, -1000, 1000));
}

bool deskFlag(const Json& body, const char* key, bool fallback)
{
    // Only a real JSON boolean counts: 1 or "true" gives the fallback just as a missing key does.
    const Json* v = kvjson::member(body, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

LocalAnswer deskRefusal(const QString& text)
{
    return LocalAnswer::json(400, Json{{"ok", false}, {"error", kvjson::fromQString(text)}});
}

}  // namespace

SeatDesk::SeatDesk(HttpSide& side, MemberBook& members, GameSide& games, LobbySide& lobby)
    : _members(members), _games(games), _lobby(lobby)
{
    // The handlers capture `this`, so the desk has to live for as long as the side may call them.
    side.route(u"/local/scripted_game"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _game(r); });
    side.route(u"/local/scripted_seat"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _seat(r); });
    side.route(u"/local/scripted_offer"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _offer(r); });
    side.route(u"/local/event_seat"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _eventSeat(r); });
}

// Destroying the map destroys its seats, and each one still tells the game side that its player is
// gone, so the game side must outlive the desk.
SeatDesk::~SeatDesk() = default;

ScriptedSeat* SeatDesk::seat(const QString& gameId) const
{
    // The map keeps ownership; the pointer holds until the entry for this game is replaced or the
    // desk goes.
    const auto it = _seats.find(gameId);
    return it == _seats.end() ? nullptr : it->second.get();
}

ScriptedSeat* SeatDesk::seatIn(const QString& gameId, int colour)
{
    auto seat = std::make_unique<ScriptedSeat>(_games, gameId, colour);
    seat->setAutoStep(ScriptedSeat::Step::any(kAutoThinkMs));
    // Taken before the move below, which leaves `seat` empty.
    ScriptedSeat* made = seat.get();
    _seats[gameId] = std::move(seat);
    return made;
}

LocalAnswer SeatDesk::_game(const LocalRequest& request)
{
    const Json body = request.json();
    const QString name = kvjson::stringOr(body, "member").trimmed();
    if (name.isEmpty())
        return deskRefusal(u"会員名がありません。"_s);
    // Anything but 2 counts as black, so 3 - colour further down is always the other valid colour:
    // 1 gives 2, and 2 gives 1.
    const int colour = deskInt(body, "colour", 1) == 2 ? 2 : 1;
    const MemberBook::Member member = _members.enter(name);
    const MemberBook::Member bot = _members.enter(u"練習相手"_s);
    const MemberBook::Member& black = colour == 1 ? member : bot;
    const MemberBook::Member& white = colour == 1 ? bot : member;

    Json terms{{"size", deskInt(body, "size", 9)}, {"handicap", deskInt(body, "handicap", 0)}};
    if (const QString stones = kvjson::stringOr(body, "stone_mode"); !stones.isEmpty())
        terms["stone_mode"] = kvjson::fromQString(stones);
    GameSetup setup = match_terms::setupOf(terms);
    setup.startByPlayers = deskFlag(body, "start", false);
    match_terms::seat(setup, _members, black.id, white.id);
    const QString id = _games.createGame(setup);
    _lobby.adoptGame(id, black, white);
    // The game has to exist first, since the seat marks its player present in it on construction.
    // The seat's first look at the turn is deferred, so an automatic step set right after this is
    // in place by then.
    auto seat = std::make_unique<ScriptedSeat>(_games, id, 3 - colour);
    if (deskFlag(body, "auto", true))
        seat->setAutoStep(ScriptedSeat::Step::any(kAutoThinkMs));
    _seats[id] = std::move(seat);
    return LocalAnswer::json(200, Json{{"ok", true}, {"game", kvjson::fromQString(id)}, {"seat", 3 - colour}});
}

LocalAnswer SeatDesk::_seat(const LocalRequest& request)
{
    const Json body = request.json();
    const Json* gameValue = kvjson::member(body, "game");
    // A request without a game and one whose game has no seat here get the same refusal.
    ScriptedSeat* s = gameValue ? seat(kvjson::textForm(*gameValue)) : nullptr;
    if (!s)
        return deskRefusal(u"この対局は見つかりません。"_s);
    const QString action = kvjson::stringOr(body, "do");
    // Stays empty on success. Switching "auto" cannot be refused, while "act" without an object as
    // its message falls through to the unknown instruction. A play without coordinates passes -1
    // for both, and the seat then sends the move without them.
    std::optional<QString> refusal;
    if (action == u"play"_s)
        refusal = s->play(deskInt(body, "x", -1), deskInt(body, "y", -1));
    else if (action == u"pass"_s)
        refusal = s->pass();
    else if (action == u"resign"_s)
        refusal = s->resign();
    else if (action == u"auto"_s)
        s->setAutoStep(deskFlag(body, "on", true) ? std::optional(ScriptedSeat::Step::any(kAutoThinkMs)) : std::nullopt);
    else if (const Json* message = kvjson::member(body, "message");
             action == u"act"_s && message && message->is_object())
        refusal = s->act(*message);
    else
        refusal = u"その指示はありません。"_s;
    if (refusal)
        return deskRefusal(*refusal);
    return LocalAnswer::json(200, Json{{"ok", true}});
}

LocalAnswer SeatDesk::_offer(const LocalRequest& request)
{
    const QString name = kvjson::stringOr(request.json(), "member").trimmed();
    if (name.isEmpty())
        return deskRefusal(u"会員名がありません。"_s);
    const MemberBook::Member member = _members.enter(name);
    // The lobby gives a plain yes or no, so one text has to cover both an absent member and a
    // resting opponent.
    if (!_lobby.offerScriptedTo(member))
        return deskRefusal(u"その会員はロビーにいないか、練習相手が休んでいます。"_s);
    return LocalAnswer::json(200, Json{{"ok", true}});
}

LocalAnswer SeatDesk::_eventSeat(const LocalRequest& request)
{
    const Json body = request.json();
    const QString name = kvjson::stringOr(body, "member").trimmed();
    if (name.isEmpty())
        return deskRefusal(u"会員名がありません。"_s);
    // -1 stands for no room given and becomes std::nullopt below, leaving the choice to the lobby.
    const qint64 room = localInt(body, "room", -1, -1, 1000);
    const qint64 seatSec = localInt(body, "seat_sec", 5, 0, 24 * 3600);
    const int startSec = int(localInt(body, "start_sec", 300, 0, 24 * 3600));
    const int lateSec = int(localInt(body, "opponent_late_sec", 0, 0, 24 * 3600));
    // The units differ: the wait for the seat goes over in milliseconds (the default 5 becomes
    // 5000), the start and the opponent's lateness in seconds.
    const QString id =
        _lobby.keepSeatFor(_members.enter(name), room < 0 ? std::nullopt : std::optional<qint64>(room), seatSec * 1000,
                           startSec, kvjson::stringOr(body, "opponent").trimmed(), lateSec);
    // An empty id is the lobby's sign that no seat was kept.
    if (id.isEmpty())
        return deskRefusal(u"その会員はロビーにいないか、お相手が対局できません。"_s);
    return LocalAnswer::json(200, Json{{"ok", true}, {"game", kvjson::fromQString(id)}});
}
