#include "localservice/local_service.h"

LocalService::LocalService(QObject* parent)
    : QObject(parent),
      _general(_faults, MobileApi::needLogin()),
      _mail(_faults, MailApi::needLogin()),
      _mobile(_general, _members),
      _community(_general, _members),
      _mailApi(_mail, _members),
      _appTexts(_mail),
      _lobby(_faults, _members)
{
    // Game ids counted here until the game side serves the games it is asked to make.
    _lobby.setGameMaker([next = qint64(0)](const LobbySeat&, const LobbySeat&, const Json&) mutable {
        return QString::number(++next);
    });
}

bool LocalService::listen(const QHostAddress& address, quint16 generalPort, quint16 mailPort, quint16 lobbyPort)
{
    return _general.listen(address, generalPort) != 0 && _mail.listen(address, mailPort) != 0
        && _lobby.listen(address, lobbyPort) != 0;
}
