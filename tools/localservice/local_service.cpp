#include "localservice/local_service.h"

#include "localservice/match_terms.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <memory>

LocalService::LocalService(QObject* parent)
    : QObject(parent),
      _general(_faults, MobileApi::needLogin()),
      _mail(_faults, MailApi::needLogin()),
      _mobile(_general, _members),
      _community(_general, _members),
      _mailApi(_mail, _members),
      _mailGames(_mail, _members),
      _mailInbox(_mail, _members, _mailGames),
      _mailQueue(_mail, _members, _mailGames),
      _mailMatching(_mail, _members, _mailGames, _mailInbox),
      _mailRefs(_mail, _members, _mailGames, _mailInbox),
      _lessons(_general, _members),
      _ai(_general, _members, _aiBook),
      _appTexts(_mail),
      _lobby(_faults, _members),
      _cardPage(_general, _members, _lobby.accounts()),
      _game(_members),
      _seats(_general, _members, _game, _lobby),
      _relays(_general, _members, _game, _lobby),
      _study(_members, _game),
      _residentGames(_game, _lobby.residents())
{
    _mailGames.onMoved([this](const MailGames::Facts& game) { _mailInbox.recordMoved(game); });
    _mailGames.onAttached([this](const MailGames::Facts& game, int colour, const QString& title, const QString& body) {
        _mailInbox.attached(game, colour, title, body);
    });
    _mailGames.onProposed([this](const MailGames::Facts& game, int by) { _mailInbox.recordProposed(game, by); });
    _mailGames.onEnded([this](const MailGames::Facts& game, int by) {
        _mailInbox.recordEnded(game, by);
        // The players' records count the game, as their mail rooms count it.
        for (const int colour : {1, 2}) {
            const MemberBook::Member* player = _members.named(game.names[colour]);
            if (const std::optional<int> outcome = MailGames::outcomeFor(game.result, colour); player && outcome)
                _members.addMailResult(player->id, *outcome);
        }
        _lobby.records().keep(LobbyRecords::endedOf(game, _members));
    });
    _game.handOff(QStringLiteral("/kentou"), [this](QWebSocket* socket) { _study.adopt(socket); });
    // Every game that ends is stored, so the record search finds it at once.
    connect(&_game, &GameSide::ended, this, [this](const QString& gameId) {
        if (const GameTable* table = _game.table(gameId))
            _lobby.records().keep(LobbyRecords::endedOf(*table, Clock::current().now()));
        // A lesson's booking is played.
        _lessons.lessonEnded(gameId);
    });
    // A board's heartbeat is one of its game's calls.
    _mailApi.onGameBeat = [this](qint64 gameId, int colour) {
        _mailGames.script().record(gameId, QStringLiteral("beat"), colour);
    };
    _study.setAiBook(&_aiBook);
    // The AI knows a game as the service holds it: the game server's real-time games, the
    // correspondence games, and the stored records that the record search finds.
    _aiBook.setGameLookup([this](const QString& gid, const QString& kind) -> std::optional<AiBook::GameFacts> {
        if (kind == u"net") {
            if (const GameTable* table = _game.table(gid)) {
                const Json line = table->honpu();
                return AiBook::GameFacts{line["size"].get<int>(), line["setup_black"], line["setup_white"]};
            }
        }
        if (kind == u"mail") {
            bool number = false;
            const qint64 id = gid.toLongLong(&number);
            if (const std::optional<MailGames::Facts> game = number ? _mailGames.facts(id) : std::nullopt)
                return AiBook::GameFacts{game->size, Json::array(), Json::array()};
        }
        if (const std::optional<Json> board = _lobby.records().boardOf(gid))
            return AiBook::GameFacts{(*board)["size"].get<int>(), (*board)["ab"], (*board)["aw"]};
        return std::nullopt;
    });
    // A match agreed in the lobby becomes a game that the game side serves, under the
    // terms the offer showed, in the room it was made in, its players named as their
    // lobby sessions show them.
    _lobby.setGameMaker([this](const LobbySeat& black, const LobbySeat& white, const Json& conds, const QString& id,
                               qint64 room) {
        GameSetup setup = match_terms::setupOf(conds);
        setup.room = int(room);
        setup.startByPlayers = true;
        match_terms::seat(setup, _members, black.memberId, white.memberId);
        setup.blackName = black.name;
        setup.whiteName = white.name;
        // A resident, which the member book does not hold, plays under the rank its roster shows.
        if (!_members.member(black.memberId)) {
            setup.blackRank = black.rank;
            setup.blackRankLabel = black.rankLabel;
        }
        if (!_members.member(white.memberId)) {
            setup.whiteRank = white.rank;
            setup.whiteRankLabel = white.rankLabel;
        }
        return _game.createGame(setup, id);
    });
    _lobby.setFixedStart([this](const QString& gameId, int inSec) { _game.fixStart(gameId, inSec); });
    // The lesson service knows a member's card from the lobby's account, and its
    // teachers stand in the lobby's lesson room.
    _lessons.setCardCheck([this](qint64 memberId) { return _lobby.cardRegistered(memberId); });
    _lessons.standIn(_lobby.residents());
    _lobby.setPlacesLookup([this](qint64 memberId, qint64 room) { return _lessons.placesOf(memberId, room); });
    // A lesson game is what its application bought, from the lesson service: the
    // teacher's uid in the lobby is its lesson user id.
    _lobby.setLessonPlanner([this](qint64 memberId, const QString& teacherUid, const Json& lesson, QString* refusal) {
        bool number = false;
        const qint64 teacher = teacherUid.toLongLong(&number);
        return _lessons.lessonPlan(memberId, number ? teacher : -1, lesson, refusal);
    });
    _lobby.setLessonBegun([this](const QString& gameId, qint64 memberId, const LessonPlan& plan) {
        return _lessons.lessonBegun(gameId, memberId, plan);
    });
    // ＋10分 of a lesson: ten minutes more on the pupil's clock, charged to its booking.
    _lobby.setLessonExtender([this](const QString& gameId, qint64 memberId, qint64* amount) -> std::optional<QString> {
        if (std::optional<QString> refusal = _game.extendLesson(gameId, memberId, 600))
            return refusal;
        *amount = _lessons.lessonExtended(gameId).value_or(0);
        return std::nullopt;
    });
    // What the lobby lists of a game is what the game side holds of it.
    _lobby.setGameLookup([this](const QString& gameId) -> std::optional<LobbyRooms::GameFacts> {
        const GameTable* table = _game.table(gameId);
        if (!table)
            return std::nullopt;
        return LobbyRooms::GameFacts{std::make_shared<const Json>(table->listed()), table->endedAtMs()};
    });
}

void LocalService::offerScriptedOpponent(bool on)
{
    _lobby.setScriptedOpponent(on, [this](const QString& gameId, int colour) { _seats.seatIn(gameId, colour); });
}

void LocalService::setGameIdBase(qint64 base)
{
    _game.setIdBase(base);
    _lobby.setGameIdBase(base);
    _lobby.residents().setGameIdBase(base);
    _mailGames.setIdBase(base);
}

bool LocalService::listen(const QHostAddress& address, quint16 generalPort, quint16 mailPort, quint16 gamePort,
                          quint16 lobbyPort, std::optional<quint16> studyPort)
{
    return _general.listen(address, generalPort) != 0 && _mail.listen(address, mailPort) != 0
        && _game.listen(address, gamePort) != 0 && _lobby.listen(address, lobbyPort) != 0
        && (!studyPort || _study.listen(address, *studyPort) != 0);
}
