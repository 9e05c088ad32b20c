#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The members the service has seen, in memory only, and the tokens it issued. Tokens
// stay valid for the run; tests expire one through the fault script. Each member's
// standing (rank, paid period, results) is kept here once, so that every API, the lobby
// and the game server give the same figures.
class MemberBook {
public:
    // The rank number a member starts with (初段) and the days of fee paid ahead at the
    // first login.
    static constexpr qint64 kFirstRank = 30;
    static constexpr int kFeeDaysAhead = 120;

    struct Member {
        qint64 id = 0;
        QString name;
        qint64 rank = kFirstRank;  // the rank number, shown as 階級 wherever it is shown
        QDate feeUntil;            // the last day of the paid period
        qint64 wins = 0;
        qint64 losses = 0;
        qint64 draws = 0;
        std::optional<QString> password;  // none until the member changes it
    };

    // The member of that name, made at its first login (ids count from 1), its fee paid
    // ahead from the day on the program's clock.
    Member enter(const QString& name);
    // The member of that id, or of that name, as the book holds it now; nullptr for none.
    const Member* member(qint64 id) const;
    const Member* named(const QString& name) const;
    // A fresh random token for the member, of one of the kinds below.
    enum class TokenKind { api, ws, mail };
    QString issue(const Member& member, TokenKind kind);
    // The member holding that token of that kind, or nullptr.
    const Member* holder(const std::optional<QString>& token, TokenKind kind) const;

    void setRank(qint64 id, qint64 rank);
    // Every login of the service takes any non-empty password until the member changes
    // it, then only the new one.
    static bool passwordFits(const Member& member, const QString& password);
    void setPassword(qint64 id, const QString& password);
    // A finished game: `outcome` is 1 for a win, -1 for a loss, 0 for a draw.
    void addResult(qint64 id, int outcome);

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

    QList<Member> _members;
    QHash<QString, std::pair<TokenKind, qint64>> _tokens;  // token → kind and member id
};
