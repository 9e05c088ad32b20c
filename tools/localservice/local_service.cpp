#include "localservice/local_service.h"

LocalService::LocalService(QObject* parent)
    : QObject(parent),
      _general(_faults, MobileApi::needLogin()),
      _mail(_faults, MailApi::needLogin()),
      _mobile(_general, _members),
      _community(_general, _members),
      _mailApi(_mail, _members),
      _appTexts(_mail)
{
}

bool LocalService::listen(const QHostAddress& address, quint16 generalPort, quint16 mailPort)
{
    return _general.listen(address, generalPort) != 0 && _mail.listen(address, mailPort) != 0;
}
