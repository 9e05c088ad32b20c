/*
 * Makes relay games and changes their recorders. offer() completes the setup with players and
 * recorder, has the game side create the game, then lists it in the lobby under the id it got. The
 * two request handlers check their input first and only then enter members, because entering an
 * unknown name creates a member.
 */
#include "localservice/relay_desk.h"

#include "localservice/game_side.h"
#include "localservice/lobby_side.h"
#include "localservice/local_ints.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;

namespace {

LocalAnswer relayRefusal(const QString& text)
{
    return LocalAnswer::json(400, Json{{"ok", false}, {"error", kvjson::fromQString(text)}});
}

// Hands localInt the range 0 to 1000 for both board size and room number.
qint64 relayInt(const Json& body, const char* key, qint64 fallback)
{
    return localInt(body, key, fallback, 0, 1000);
}

}  // namespace

RelayDesk::RelayDesk(HttpSide& side, MemberBook& members, GameSide& games, LobbySide& lobby)
    : _members(members), _games(games), _lobby(lobby)
{
    side.route(u"/local/recorded_game"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _offer(r); });
    side.route(u"/local/recorder"_s, QHttpServerRequest::Method::Post,
               [this](const LocalRequest& r) { return _appoint(r); });
}

QString RelayDesk::offer(const MemberBook::Member& recorder, GameSetup setup, qint64 room, const QString& eventTitle)
{
    // A side the setup leaves unnamed is a venue player entered for the game.
    const auto seat = [this](qint64 id, const QString& name, const QString& venueName) {
        // The venue names are fixed, so later games find the same two members again instead of
        // adding new ones.
        if (name.isEmpty())
            return _members.enter(venueName);
        // A bare record with id and name only; its rank and results are defaults, not the book's
        // figures.
        MemberBook::Member named;
        named.id = id;
        named.name = name;
        return named;
    };
    const MemberBook::Member black = seat(setup.blackId, setup.blackName, u"会場の黒"_s);
    const MemberBook::Member white = seat(setup.whiteId, setup.whiteName, u"会場の白"_s);
    // Written back so that the game and the lobby entry name the same players.
    setup.blackId = black.id;
    setup.blackName = black.name;
    setup.whiteId = white.id;
    setup.whiteName = white.name;
    setup.relay = true;
    setup.recorderId = recorder.id;
    setup.room = int(room);
    setup.eventTitle = eventTitle;
    // The game comes first, as the lobby entry needs its id.
    const QString id = _games.createGame(setup);
    _lobby.adoptRecordedGame(id, room, black, white, recorder, eventTitle);
    return id;
}

LocalAnswer RelayDesk::_offer(const LocalRequest& request)
{
    const Json body = request.json();
    const QString name = kvjson::stringOr(body, "member").trimmed();
    if (name.isEmpty())
        return relayRefusal(u"会員名がありません。"_s);
    GameSetup setup;
    // No players are named here, so offer() seats the two venue players.
    setup.size = int(relayInt(body, "size", 19));
    const QString title = kvjson::stringOr(body, "title").trimmed();
    const QString id = offer(_members.enter(name), setup, relayInt(body, "room", kDefaultRoom),
                             title.isEmpty() ? kDefaultTitle : title);
    return LocalAnswer::json(200, Json{{"ok", true}, {"game", kvjson::fromQString(id)}});
}

LocalAnswer RelayDesk::_appoint(const LocalRequest& request)
{
    const Json body = request.json();
    const Json* gameValue = kvjson::member(body, "game");
    const QString game = gameValue ? kvjson::textForm(*gameValue) : QString();
    const QString name = kvjson::stringOr(body, "member").trimmed();
    // An unknown game and a blank member name get the same refusal, and neither adds a member to
    // the book.
    if (!_games.table(game) || name.isEmpty())
        return relayRefusal(u"この対局は見つかりません。"_s);
    _games.appointRecorder(game, _members.enter(name).id);
    return LocalAnswer::json(200, Json{{"ok", true}});
}
