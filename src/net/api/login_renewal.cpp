/*
 * Wraps a client in a renewal function through a guarded pointer, so that a renewal after the
 * client's deletion ends in a transport failure, which does not halt re-login, instead of a
 * dangling call.
 */
#include "net/api/login_renewal.h"

#include "net/api/api_client.h"

#include <QPointer>

namespace login_renewal {

KvRelogin::Renew renewThrough(ApiClient* api)
{
    return [client = QPointer<ApiClient>(api)](const QString& name,
                                               const QString& password) -> Pending<std::optional<QString>> {
        if (!client)
            return Pending<std::optional<QString>>::failed(Failure::transport(QStringLiteral("login client gone")));
        return client->login(name, password).map(client.data(), [](const ApiUser& user) { return user.wsToken; });
    };
}

}  // namespace login_renewal
