#pragma once

#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "support/await_outcome.h"

#include <QString>

#include <optional>

// Starts the local service on free loopback ports and logs a member in to its general
// API: the member's WebSocket token (the bearer of the report and community APIs and of
// the links), or none when either step failed.
inline std::optional<QString> startSignedIn(LocalService& service, const QString& name = QStringLiteral("taro"))
{
    if (!service.listen(QHostAddress::LocalHost, 0, 0))
        return std::nullopt;
    ApiClient api(service.generalBase());
    const auto outcome = awaitOutcome(api.login(name, QStringLiteral("x")));
    if (!outcome || !outcome->ok())
        return std::nullopt;
    return outcome->value().wsToken;
}
