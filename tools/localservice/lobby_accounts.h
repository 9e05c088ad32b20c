#pragma once

#include "localservice/member_book.h"
#include "util/json/json_fwd.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

// The account side of the lobby, in memory: each member's card state and withdrawal; the
// names and slots, password, rank and paid period are the member book's. Dates are the
// program clock's days.
// Every answer is one message; a refusal is an "error" message.
class LobbyAccounts {
public:
    using Member = MemberBook::Member;

    explicit LobbyAccounts(MemberBook& members);


    // The answers to the member requests, for a member the token named (and the session
    // it was issued for, whose slot and names the member record shows).
    Json memberInfo(const Member& member, const MemberBook::Session& session);
    Json changeNames(const Member& member, const Json& request);
    Json changePassword(const Member& member, const Json& request);
    Json declareRank(const Member& member, const Json& request);
    Json feeCreditState(const Member& member);
    // Whether the member asked for the card page, which counts as a card registered.
    bool cardRegistered(qint64 memberId) const { return _accounts.value(memberId).cardRegistered; }
    Json feeCardPage(const Member& member);
    Json feeCardRemove(const Member& member);
    Json withdrawState(const Member& member);
    Json withdrawApply(const Member& member, const Json& request);
    Json withdrawCancel(const Member& member);

    // Without a member.
    static Json forgotState();
    static Json forgotPassword(const Json& request);
    static Json lessonExtend();
    static Json rankLadder();
    static Json rooms();

    static Json error(const char* code, const QString& text);

private:
    struct Account {
        bool cardRegistered = false;
        QDate withdrawApplied;  // null while no withdrawal is asked for
        QDate withdrawPlanned;
    };
    Account& _account(const Member& member);

    MemberBook& _members;
    QHash<qint64, Account> _accounts;
};
