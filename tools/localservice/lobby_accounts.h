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
    // Whether the member registered a card: its card page was visited, or a test said so.
    bool cardRegistered(qint64 memberId) const { return _accounts.value(memberId).cardRegistered; }
    void setCardRegistered(qint64 memberId, bool registered) { _accounts[memberId].cardRegistered = registered; }
    // The address of the member's card page: the provider's page at kCardPagePath, named
    // by a ticket of its own.
    Json feeCardPage(const Member& member);
    // A visit of the card page of `ticket` registers its member's card; the member's id,
    // none for a ticket never handed out.
    std::optional<qint64> visitCardPage(const QString& ticket);
    static constexpr const char* kCardPageSite = "https://pay.korvane.example";
    static constexpr const char* kCardPagePath = "/card/register";
    Json feeCardRemove(const Member& member);
    Json withdrawState(const Member& member);
    Json withdrawApply(const Member& member, const Json& request);
    Json withdrawCancel(const Member& member);

    // Without a member.
    static Json forgotState();
    static Json forgotPassword(const Json& request);
    // Ten minutes more of a lesson, at `amount` yen.
    static Json lessonExtend(qint64 amount);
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
    QHash<QString, qint64> _cardTickets;  // a card page's ticket → its member
};
