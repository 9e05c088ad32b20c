#pragma once

#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The member record of a correspondence login (the reply's "member").
struct MailMember {
    qint64 userid = 0;
    QString loginId;
    QString nickname;  // the member's name in the correspondence service; may be empty
    qint64 rank = 0;
    qint64 category = 0;
    QString rankLabel;
    std::optional<qint64> feeDays;  // remaining days of the member's fee

    // None when "userid" is missing or not a JSON number.
    static std::optional<MailMember> fromJson(const Json& map);
};
