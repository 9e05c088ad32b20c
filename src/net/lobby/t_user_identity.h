#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// What a lobby login answers ("login_ok").
struct TUserIdentity {
    QString token;  // the member's WebSocket token
    QString nickname;
    std::optional<QString> memberType;
    bool mustChangePassword = false;

    static TUserIdentity fromJson(const Json& message);
};
