#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// One pair of login name and public name of a member; My Page also makes one after a
// name change.
struct KvNameSlot {
    qint64 slot = 1;  // 1 to 3
    std::optional<QString> id;
    std::optional<QString> nickname;

    static KvNameSlot fromJson(const Json& element);
};

// The member's data for My Page ("member_info_ok").
struct KvMemberInfo {
    qint64 userid = 0;
    QString loginId;
    qint64 slot = 1;  // the name slot the login used
    QString nickname;
    std::optional<qint64> category;
    std::optional<QString> memberType;
    qint64 rank = 0;
    QString rankLabel;
    std::optional<qint64> feeExpired;  // yyyymmdd, the last paid day
    std::optional<qint64> feeDays;
    QString region;
    QList<KvNameSlot> nameSlots;  // "slots"
    bool freeTreated = false;
    bool feeLapsed = false;
    bool kaikyuP = false;

    // None when "slots" is there but not a list of objects.
    static std::optional<KvMemberInfo> fromJson(const Json& message);

    // The rank number with the professional mark.
    QString rankText() const;
};
