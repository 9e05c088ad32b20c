#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The members the service has seen, in memory only, and the tokens it issued. Tokens
// stay valid for the run; tests expire one through the fault script. Each member's
// standing (rank, paid period, results) is kept here once, so that every API, the lobby
// and the game server give the same figures, and so are its login names, so that every
// login finds the member by any of them.
class MemberBook {
public:
    // The rank number a member starts with (初段) and the days of fee paid ahead at the
    // first login.
    static constexpr qint64 kFirstRank = 30;
    static constexpr int kFeeDaysAhead = 120;

    // A login name and the public name a login with it is shown under; both empty while
    // the slot is unset.
    struct NameSlot {
        QString id;
        QString nickname;
    };
    // Slot 1 is the first name for both; slots 2 and 3 are set on My Page.
    static constexpr int kNameSlots = 3;

    struct Member {
        qint64 id = 0;
        QString name;  // the first login name: the member's identity wherever names key records
        qint64 rank = kFirstRank;  // the rank number, shown as 階級 wherever it is shown
        QDate feeUntil;            // the last day of the paid period
        qint64 wins = 0;  // real-time games
        qint64 losses = 0;
        qint64 draws = 0;
        qint64 mailWins = 0;  // correspondence games
        qint64 mailLosses = 0;
        qint64 mailDraws = 0;
        std::optional<QString> password;  // none until the member changes it
        std::array<NameSlot, kNameSlots> nameSlots;
    };

    // What a login name lets in: the member holding it and which of its slots it is.
    struct Entry {
        Member member;
        int slot = 1;
        const NameSlot& names() const { return member.nameSlots[size_t(slot - 1)]; }
    };
    // The member whose login name (first or in a slot) that is; a name nobody holds makes
    // a member at its first login (ids count from 1), its fee paid ahead from the day on
    // the program's clock.
    Entry logIn(const QString& name);
    // The same where only the member matters (the desks that name members for tests).
    Member enter(const QString& name) { return logIn(name).member; }
    // The member of that id, or of that first name, as the book holds it now; nullptr for none.
    const Member* member(qint64 id) const;
    const Member* named(const QString& name) const;

    // Sets slot 2 or 3 of a member (an empty pair clears it). Logins from then on use it;
    // sessions already open keep the names they had.
    void setSlot(qint64 id, int slot, const NameSlot& names);
    // Whether `loginName` is a login name already, other than the one in that member's `slot`.
    bool idTaken(qint64 memberId, int slot, const QString& loginName) const;

    // A fresh random token of one of the kinds below, for a login by the member's first
    // name or for that entry's login.
    enum class TokenKind { api, ws, mail };
    QString issue(const Member& member, TokenKind kind);
    QString issue(const Entry& entry, TokenKind kind);
    // The member holding that token of that kind, or nullptr.
    const Member* holder(const std::optional<QString>& token, TokenKind kind) const;
    // The slot a token's login used and that slot's names as they were at the login.
    struct Session {
        int slot = 1;
        NameSlot names;
    };
    std::optional<Session> session(const std::optional<QString>& token, TokenKind kind) const;
    // The name a token's session is shown under; empty for an unknown token.
    QString publicName(const std::optional<QString>& token, TokenKind kind) const;

    void setRank(qint64 id, qint64 rank);
    // Every login of the service takes any non-empty password until the member changes
    // it, then only the new one.
    static bool passwordFits(const Member& member, const QString& password);
    void setPassword(qint64 id, const QString& password);
    // A finished game: `outcome` is 1 for a win, -1 for a loss, 0 for a draw.
    void addResult(qint64 id, int outcome);
    // The same for a correspondence game.
    void addMailResult(qint64 id, int outcome);

    // Days of the paid period left on the program's clock (0 once it lapsed), and whether
    // it has lapsed.
    static qint64 feeDaysLeft(const Member& member);
    static bool feeLapsed(const Member& member);
    // The label of a rank number: 29 "1級" down to "29級", 30 "初段" up to 38 "九段" (and above).
    static QString rankLabel(qint64 rank);
    // The rank number of such a label, 0 when it is none.
    static qint64 rankOf(const QString& label);

    QList<Member> members() const { return _members; }

private:
    Member* _member(qint64 id);

    struct Issued {
        TokenKind kind;
        qint64 memberId;
        Session session;
    };
    QString _issue(qint64 memberId, const Session& session, TokenKind kind);
    const Issued* _issued(const std::optional<QString>& token, TokenKind kind) const;

    QList<Member> _members;
    QHash<QString, Issued> _tokens;  // by token
};
