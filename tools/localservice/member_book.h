#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The members the service has seen, in memory only, and the tokens it issued. Tokens
// stay valid for the run; tests expire one through the fault script.
class MemberBook {
public:
    struct Member {
        qint64 id = 0;
        QString name;
    };

    // The member of that name, made at its first login (ids count from 1).
    Member enter(const QString& name);
    // A fresh random token for the member, of one of the kinds below.
    enum class TokenKind { api, ws, mail };
    QString issue(const Member& member, TokenKind kind);
    // The member holding that token of that kind, or nullptr.
    const Member* holder(const std::optional<QString>& token, TokenKind kind) const;

    QList<Member> members() const { return _members; }

private:
    QList<Member> _members;
    QHash<QString, std::pair<TokenKind, qint64>> _tokens;  // token → kind and member id
};
