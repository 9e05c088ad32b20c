#pragma once

#include "net/api/declare_rank_323.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// The member record of a successful login to the general API.
struct ApiUser {
    qint64 id = 0;
    QString name;
    std::optional<QString> memberType;
    std::optional<QString> nickname;
    std::optional<QString> wsToken;
    bool mustChangePassword = false;
    std::optional<qint64> desktopLatest;
    std::optional<qint64> desktopMin;
    std::optional<QString> desktopNotice;
    std::optional<QString> desktopBlock;
    bool mustDeclareRank = false;
    QList<KvRankChoice> declareRankChoices;

    // None when the reply is unreadable as a login: no text "name", or a "player_id",
    // "tuser_id" or "slot" that is present but not a number.
    static std::optional<ApiUser> fromJson(const Json& map);
};
