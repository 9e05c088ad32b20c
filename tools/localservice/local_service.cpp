#include "localservice/local_service.h"

#include "util/json/json.h"

namespace {

// The game of an offer's conditions; what they leave out takes the service's defaults.
GameSetup gameSetupOf(const LobbySeat& black, const LobbySeat& white, const Json& conds)
{
    GameSetup setup;
    setup.blackId = black.memberId;
    setup.blackName = black.name;
    setup.whiteId = white.memberId;
    setup.whiteName = white.name;
    const auto number = [&conds](const char* key, double fallback) {
        const Json* v = kvjson::member(conds, key);
        return v && v->is_number() ? v->get<double>() : fallback;
    };
    setup.size = qBound(2, int(number("size", setup.size)), 25);
    setup.komi = number("komi", setup.komi);
    setup.handicap = qBound(0, int(number("handicap", setup.handicap)), 9);
    setup.timeMethod = kvjson::stringOr(conds, "time_method", setup.timeMethod);
    return setup;
}

}  // namespace

LocalService::LocalService(QObject* parent)
    : QObject(parent),
      _general(_faults, MobileApi::needLogin()),
      _mail(_faults, MailApi::needLogin()),
      _mobile(_general, _members),
      _community(_general, _members),
      _mailApi(_mail, _members),
      _mailInbox(_mail, _members),
      _mailGames(_mail, _members),
      _lessons(_general, _members),
      _appTexts(_mail),
      _lobby(_faults, _members),
      _game(_members),
      _seats(_general, _members, _game, _lobby),
      _study(_members, _game)
{
    _game.handOff(QStringLiteral("/kentou"), [this](QWebSocket* socket) { _study.adopt(socket); });
    // A match agreed in the lobby becomes a game that the game side serves.
    _lobby.setGameMaker([this](const LobbySeat& black, const LobbySeat& white, const Json& conds, const QString& id) {
        return _game.createGame(gameSetupOf(black, white, conds), id);
    });
    _lobby.setGameOver([this](const QString& gameId) {
        const GameTable* table = _game.table(gameId);
        return table && table->status() == u"finished";
    });
}

void LocalService::offerScriptedOpponent(bool on)
{
    _lobby.setScriptedOpponent(on, [this](const QString& gameId, int colour) { _seats.seatIn(gameId, colour); });
}

bool LocalService::listen(const QHostAddress& address, quint16 generalPort, quint16 mailPort, quint16 gamePort,
                          quint16 lobbyPort, std::optional<quint16> studyPort)
{
    return _general.listen(address, generalPort) != 0 && _mail.listen(address, mailPort) != 0
        && _game.listen(address, gamePort) != 0 && _lobby.listen(address, lobbyPort) != 0
        && (!studyPort || _study.listen(address, *studyPort) != 0);
}
